// An upload in the page reads as `tonquill upload --sim FILE --yes` prints it for the same file:
// the board's description, the file's line, each status text and the result line, alike but for
// the file's date and the seconds. The console's runs start at once, side by side, since its
// board takes a MIDI cable's time (the bank's some two minutes).

import assert from 'node:assert/strict';
import { basename } from 'node:path';
import {
  bankFile, comparableLines, Control, fileOnDisk, firmwareImage, giveFile, openLoader, runTonquill,
  text, tonquillProgram, untilIdle,
} from './loader_helpers.mjs';

const program = tonquillProgram();

async function presetFile() {
  const path = fileOnDisk('PRESET.TQP', new Uint8Array(0));
  const made = await runTonquill(['preset', 'write', path]);
  assert.equal(made.code, 0, made.stderr);
  return path;
}

// The console's lines for the file, and its boxes' texts from stderr.
async function consoleRun(path) {
  const run = await runTonquill(['upload', '--sim', path, '--yes']);
  return { lines: run.stdout.split('\n').filter((line) => line !== ''), stderr: run.stderr };
}

// What the page showed from giving it the file to the end of its Update, and its boxes.
async function pageRun(page, origin, path) {
  await openLoader(page, origin);
  const boardLines = (await text(page, Control.boardInfo)).split('\n');
  await giveFile(page, path);
  // The window names the file on its line, and its size and date in the status box.
  assert.equal(await text(page, Control.fileLine), basename(path));
  const fileLines = (await text(page, Control.status)).split('\n');
  await page.evaluate(() => { window.statusLog = []; });
  // --yes: every question gets its go-ahead, a lone OK its OK.
  const goAhead = (box) => ['OK', 'Yes', 'Ignore'].find((name) => box.buttons.includes(name));
  const boxes = await untilIdle(page, () => page.click(Control.update), goAhead);
  const statusLines = (await page.evaluate(() => window.statusLog)).flatMap((t) => t.split('\n'));
  return { lines: [...boardLines, ...fileLines, ...statusLines].filter((line) => line !== ''),
           boxes };
}

// The console's run goes on in the background while the page's runs.
function comparison(name, makePath) {
  return {
    name: `${name} uploads in the page as tonquill upload --sim prints it`,
    async run({ page, origin }) {
      if (program === null) {
        return;
      }
      const path = await makePath();
      const consoleShown = consoleRun(path);
      const pageShown = await pageRun(page, origin, path);
      const { lines, stderr } = await consoleShown;
      assert.deepEqual(comparableLines(pageShown.lines), comparableLines(lines));
      // The console writes each box as its caption and text.
      for (const box of pageShown.boxes) {
        assert.ok(stderr.includes(`${box.caption}: ${box.text}`) || stderr.includes(box.text),
                  `the console's boxes: ${stderr}\nhave not: ${JSON.stringify(box)}`);
      }
    },
  };
}

export default [
  comparison('a preset', presetFile),
  comparison('a 300 KB bank', async () => fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000))),
  comparison('a firmware image', async () => fileOnDisk('FIRMWARE.BIN', firmwareImage('V1.06'))),
];
