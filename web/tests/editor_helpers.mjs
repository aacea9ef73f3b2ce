// What the editor's browser tests do with the page's preset editor.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The preset of the file format's worked example: defaults, but for three included values.
export const WorkedExample = Buffer.from((
  'B9F60100 02F60400 20F60063 50F60300 FFFFEEEE 01F60100 03F60000 05F64000 06F60400 ' +
  '07F64000 09F62300 0AF67F00 10F60100 11F60200 12F60000 13F64000 14F60900 15F64000 ' +
  '16F60300 17F61300 18F60000 19F67F00 21F60000 30F60100 31F66000 32F66000 33F67F00 ' +
  '34F67F00 FFFFFFFF').replace(/ /g, ''), 'hex');

// Opens the page and shows the editor (through its tab, where the page has one); `page` has not
// been navigated yet. The errors the page reports, to be checked at the end.
export async function openEditor(page, origin, path = '/') {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  // A test that opens the editor again leaves its unsaved changes: the leave guard's question
  // is answered.
  const leave = (dialog) => dialog.type() === 'beforeunload' && dialog.accept();
  page.on('dialog', leave);
  await page.goto(`${origin}${path}`);
  page.off('dialog', leave);
  await page.waitForSelector('#EqLowFreq');
  const tab = await page.$('[role="tab"][aria-controls="editor"]');
  if (tab) {
    await tab.click();
  }
  return { errors };
}

// A preset file dropped on the editor, as the user drops one; once the editor shows its name.
export async function dropPreset(page, name, bytes) {
  await page.evaluate((fileName, content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], fileName));
    document.getElementById('ReverbLevel').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, [...bytes]);
  await page.waitForFunction((fileName) =>
    document.getElementById('PresetFileName').value === fileName, {}, name);
}

// The editor's Write to board under the file name `name`, through the loader to its board:
// the result line it answers with.
export async function writeToBoard(page, name) {
  await page.$eval('#PresetFileName', (box, fileName) => { box.value = fileName; }, name);
  await page.click('#ButtonWriteToBoard');
  await page.waitForFunction(() => document.getElementById('editor-write-result').textContent);
  return page.$eval('#editor-write-result', (line) => line.textContent);
}

// A knob as assistive technology and the eye see it.
export async function knobState(page, name) {
  return page.$eval(`#${name}`, (knob) => ({
    now: Number(knob.getAttribute('aria-valuenow')),
    text: knob.getAttribute('aria-valuetext'),
    readout: document.getElementById(`${knob.id}Label`).textContent,
  }));
}

// A point of a knob's element, in the element's CSS pixels.
export async function knobPoint(page, name, x, y) {
  const box = await (await page.$(`#${name}`)).boundingBox();
  return { x: box.x + x, y: box.y + y };
}

export async function pressKeys(page, key, times) {
  for (let i = 0; i < times; i += 1) {
    await page.keyboard.press(key);
  }
}

// The 16-bit value of a parameter's record in a preset file's bytes, by the parameter's number.
export function recordValue(bytes, number) {
  for (let at = 4; at + 4 <= bytes.length; at += 4) {
    if (bytes[at] === number && bytes[at + 1] === 0xf6) {
      return bytes[at + 2] | (bytes[at + 3] << 8);
    }
  }
  return undefined;
}

export { tonquillProgram } from './tonquill_program.mjs';

export function tonquill(program, ...args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'inherit'] });
}

// Sets the worked example's values through the editor's controls.
export async function setWorkedExample(page) {
  await page.click('#CheckReverbType');
  await page.focus('#GeneralOutputLevel');
  await pressKeys(page, 'ArrowUp', 7);
  await page.click('#CheckGeneralOutputLevel');
  await page.select('#MIDIInputRoute', 'to both');
  await page.click('#CheckMIDIInputRoute');
}

// A folder of the test's own for the time `use` runs.
export async function withFolder(use) {
  const folder = mkdtempSync(join(tmpdir(), 'tonquill-page-'));
  try {
    return await use(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The file, { name, bytes }, that a click on `selector` downloads into `folder`.
export async function downloaded(page, folder, selector) {
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  let name = null;
  session.on('Browser.downloadWillBegin', ({ suggestedFilename }) => {
    name = suggestedFilename;
  });
  const done = new Promise((resolve, reject) => {
    session.on('Browser.downloadProgress', ({ state }) => {
      if (state === 'completed') resolve();
      if (state === 'canceled') reject(new Error('download canceled'));
    });
  });
  await page.click(selector);
  await done;
  await session.detach();
  return { name, bytes: readFileSync(join(folder, name)) };
}

// The file the page downloads when Save is clicked.
export const save = (page, folder) => downloaded(page, folder, '#ButtonSavePreset');
