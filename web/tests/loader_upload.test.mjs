// An upload in the page reads as `tonquill upload --sim FILE --yes` prints it for the same file
// and the same board (the page's board words given to the console as --sim-board): the board's
// description, the file's line, each status text and the result line, alike but for the file's
// date and the seconds; after a firmware image also the board's restart, its new description and
// the report of its versions. Both sides run the board at the page's speed, a USB board's, and
// the console's run starts at once, side by side with the page's.

import assert from 'node:assert/strict';
import { basename } from 'node:path';
import {
  bankFile, boardQuery, comparableLines, Control, fileOnDisk, firmwareImage, giveFile, goAhead,
  openLoader, runTonquill, text, tonquillProgram, untilIdle,
} from './loader_helpers.mjs';

const program = tonquillProgram();

async function presetFile() {
  const path = fileOnDisk('PRESET.TQP', new Uint8Array(0));
  const made = await runTonquill(['preset', 'write', path]);
  assert.equal(made.code, 0, made.stderr);
  return path;
}

// The console's lines for the file, and its boxes' texts from stderr.
async function consoleRun(path, boardWords) {
  const run = await runTonquill(['upload', '--sim', '--sim-board', boardWords, path, '--yes']);
  return { lines: run.stdout.split('\n').filter((line) => line !== ''), stderr: run.stderr,
           code: run.code };
}

// What the page showed from giving it the file to the end of its Update, and its boxes.
async function pageRun(page, origin, path, boardWords) {
  await openLoader(page, origin, boardQuery(boardWords));
  const boardLines = (await text(page, Control.boardInfo)).split('\n');
  await giveFile(page, path);
  // The window names the file on its line, and its size and date in the status box.
  assert.equal(await text(page, Control.fileLine), basename(path));
  const fileLines = (await text(page, Control.status)).split('\n');
  await page.evaluate(() => { window.shownLog = []; });
  // --yes: every question gets its go-ahead, a lone OK its OK.
  const boxes = await untilIdle(page, () => page.click(Control.update), goAhead);
  const shownLines = (await page.evaluate(() => window.shownLog)).flatMap((t) => t.split('\n'));
  return { lines: [...boardLines, ...fileLines, ...shownLines].filter((line) => line !== ''),
           boxes };
}

// The console's run goes on in the background while the page's runs; `check` looks at what the
// page showed beyond its likeness to the console.
function comparison(name, boardWords, makePath, check = () => {}) {
  return {
    name: `${name} uploads in the page as tonquill upload --sim --sim-board ${boardWords} prints it`,
    async run({ page, origin }) {
      if (program === null) {
        return;
      }
      const path = await makePath();
      const consoleShown = consoleRun(path, boardWords);
      const pageShown = await pageRun(page, origin, path, boardWords);
      const { lines, stderr, code } = await consoleShown;
      assert.equal(code, 0, stderr);
      assert.deepEqual(comparableLines(pageShown.lines), comparableLines(lines));
      // The console writes each box as its caption and text.
      for (const box of pageShown.boxes) {
        assert.ok(stderr.includes(`${box.caption}: ${box.text}`) || stderr.includes(box.text),
                  `the console's boxes: ${stderr}\nhave not: ${JSON.stringify(box)}`);
      }
      check(pageShown);
    },
  };
}

// A board whose firmware can be updated, on a version below the file's.
const UpdatableBoard = 'device=24,version=1.05,link=usb';

export default [
  comparison('a preset', 'link=usb', presetFile),
  comparison('a 300 KB bank', 'link=usb',
             async () => fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000))),
  comparison('a firmware image', UpdatableBoard,
             async () => fileOnDisk('FIRMWARE.BIN', firmwareImage('V1.06')), ({ lines, boxes }) => {
               assert.deepEqual(boxes.map((box) => [box.caption, box.text]), [
                 ['Warning', 'You are going to update Firmware of your product !\n\tAre you sure ?'],
                 ['Firmware updating process', 'Firmware upgrade successful (1.05 -> 1.06)'],
               ]);
               assert.ok(lines.includes('Waiting some seconds for firmware starting'), lines);
               assert.equal(lines.at(-1), 'Firmware version= 1.06 (0x312E3036)');
             }),
];
