// What the editor's browser tests do with the page's preset editor.

import { execFileSync } from 'node:child_process';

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
  await page.goto(`${origin}${path}`);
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

export { tonquillProgram } from './tonquill_program.mjs';

export function tonquill(program, ...args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'inherit'] });
}
