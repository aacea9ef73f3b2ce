// The page stays live while the loader's core waits: animation frames keep coming through the
// identity wait of a silent board, and the Cancel button ends the wait.

import assert from 'node:assert/strict';
import { askForIdentity, openPage } from './page_helpers.mjs';

const IdentityWaitMs = 400;

export default [
  {
    name: 'animation frames keep coming during the identity wait of a silent board',
    async run({ page, origin }) {
      await openPage(page, origin);
      await page.click('#silent-board');
      await page.evaluate(() => {
        window.animationFrames = 0;
        const count = () => {
          window.animationFrames += 1;
          requestAnimationFrame(count);
        };
        requestAnimationFrame(count);
      });
      const before = await page.evaluate(() => window.animationFrames);
      const took = await askForIdentity(page);
      const frames = (await page.evaluate(() => window.animationFrames)) - before;
      assert.ok(took >= IdentityWaitMs - 10, `the wait took its ${IdentityWaitMs} ms: ${took}`);
      assert.equal(await page.$eval('#reply', (e) => e.textContent), 'No board detected.');
      const perSecond = frames / (took / 1000);
      assert.ok(perSecond >= 20, `${frames} frames in ${took.toFixed(0)} ms`);
    },
  },
  {
    name: 'Cancel ends the identity wait of a silent board',
    async run({ page, origin }) {
      await openPage(page, origin);
      await page.click('#silent-board');
      const cancelLater = page.evaluate(() => new Promise((resolve) => setTimeout(() => {
        document.getElementById('cancel').click();
        resolve();
      }, 100)));
      const took = await askForIdentity(page);
      await cancelLater;
      assert.ok(took < IdentityWaitMs - 100, `ended by the Cancel: ${took} ms`);
      assert.equal(await page.$eval('#reply', (e) => e.textContent), 'No board detected.');
      assert.equal(await page.$eval('#cancel', (e) => e.disabled), true);
    },
  },
];
