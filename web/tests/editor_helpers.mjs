// What the editor's browser tests do with the page's preset editor.

import { execFileSync } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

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

// The Linux build's tonquill: TONQUILL_CLI, else build/default/cli/tonquill of this tree; null,
// with the test's skip said, when there is none.
export function tonquillProgram() {
  const candidate = process.env.TONQUILL_CLI ??
    join(resolve(dirname(fileURLToPath(import.meta.url)), '../..'), 'build/default/cli/tonquill');
  try {
    accessSync(candidate, constants.X_OK);
    return candidate;
  } catch {
    console.log(`# skipped: no tonquill of the Linux build at ${candidate} (set TONQUILL_CLI)`);
    return null;
  }
}

export function tonquill(program, ...args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'inherit'] });
}
