// What the VM's browser tests do with the loader's window: the files they give it, its Update
// run to the end with every question given its go-ahead (as `tonquill upload --yes` does), and
// the moment a transfer is under way.

import assert from 'node:assert/strict';
import { Control, fileOnDisk, giveFile, goAhead, runTonquill, untilIdle } from '../loader_helpers.mjs';

// A preset as `tonquill preset write` makes it.
export async function presetPath() {
  const path = fileOnDisk('PRESET.TQP', new Uint8Array(0));
  const made = await runTonquill(['preset', 'write', path]);
  assert.equal(made.code, 0, made.stderr);
  return path;
}

// Gives the window the file and runs its Update to the end, `during` meanwhile; the status
// box's texts and the boxes that came up.
export async function update(page, path, { answer = goAhead, during = async () => {} } = {}) {
  await giveFile(page, path);
  await page.evaluate(() => { window.statusLog = []; });
  const ended = untilIdle(page, () => page.click(Control.update), answer);
  await during();
  const boxes = await ended;
  return { status: await page.evaluate(() => window.statusLog), boxes };
}

// Until the status box has shown some packets' addresses.
export const untilTransferring = (page) => page.waitForFunction(
  () => window.statusLog.filter((text) => text.includes('(0x000')).length > 3);
