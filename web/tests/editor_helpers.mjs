// What the editor's browser tests do with the page's preset editor.

import { execFileSync } from 'node:child_process';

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
