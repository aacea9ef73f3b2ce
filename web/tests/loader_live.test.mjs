// The page stays live through a whole transfer, and the window takes no input but the cancel
// while its Update runs: a second click on Update, Refresh, a new file start nothing.

import assert from 'node:assert/strict';
import {
  bankFile, Control, fileOnDisk, giveFile, openLoader, text, untilIdle,
} from './loader_helpers.mjs';

export default [
  {
    name: 'animation frames keep coming through a transfer, and clicks meanwhile start nothing',
    async run({ page, origin }) {
      await openLoader(page, origin);
      await giveFile(page, fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000)));
      await page.evaluate(() => { window.statusLog = []; });
      const started = Date.now();
      const ended = untilIdle(page, () => page.click(Control.update));
      await page.waitForFunction(() => window.statusLog.some((t) => t.includes('(0x000')));
      const frames = await page.evaluate(() => new Promise((resolve) => {
        let count = 0;
        const start = performance.now();
        const step = (now) => {
          count += 1;
          if (now - start < 1000) requestAnimationFrame(step);
          else resolve(count / ((now - start) / 1000));
        };
        requestAnimationFrame(step);
      }));
      assert.ok(frames >= 20, `${frames.toFixed(1)} frames a second during the transfer`);

      for (const control of [Control.update, Control.refresh, Control.update]) {
        await page.$eval(control, (button) => button.click());
      }
      await page.$eval(Control.destination, (field) => {
        field.value = '0x90000';
        field.dispatchEvent(new Event('input'));
      });
      const input = await page.$(Control.fileInput);
      await input.uploadFile(fileOnDisk('OTHER.TQB', bankFile(2048, 0x90000)));
      await ended;
      const log = await page.evaluate(() => window.statusLog);
      assert.equal(log.filter((t) => t === 'Requesting Target IDs').length, 1, log.join('\n'));
      assert.match(log.at(-1), /^0x25800 words written into memory in /);
      assert.equal(await text(page, Control.fileLine), 'SOUNDS.TQB');
      // The field typed into meanwhile shows what the window holds.
      assert.equal(await page.$eval(Control.destination, (field) => field.value), '0x80000');
      assert.ok(Date.now() - started > 1000);
    },
  },
];
