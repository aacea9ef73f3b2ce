// What the editor's browser tests do with the page's preset editor.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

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

export async function withFolder(use) {
  const folder = mkdtempSync(join(tmpdir(), 'tonquill-editor-'));
  try {
    return await use(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The file the page downloads when Save is clicked.
export async function save(page, folder) {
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
  await page.click('#ButtonSavePreset');
  await done;
  return { name, bytes: readFileSync(join(folder, name)) };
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
