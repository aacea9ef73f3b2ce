// The page as it loads: the version line, the identity of the simulated board in the page,
// and nothing fetched from anywhere but the page's own origin.

import assert from 'node:assert/strict';
import { askForIdentity, BoardReply, openPage } from './page_helpers.mjs';

export default [
  {
    name: 'the page shows the version and the simulated board\'s identity, all from its origin',
    async run({ page, origin }) {
      const { requested, errors } = await openPage(page, origin);
      assert.equal(await page.$eval('#version', (e) => e.textContent),
                   `tonquill ${process.env.TONQUILL_VERSION}`);
      await askForIdentity(page);
      assert.equal(await page.$eval('#reply', (e) => e.textContent), BoardReply);
      assert.equal(await page.$eval('#identify', (e) => e.disabled), false, 'ready again');
      assert.deepEqual(requested.filter((url) => !url.startsWith(`${origin}/`)), []);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'the page is a secure context that offers Web MIDI',
    async run({ page, origin }) {
      await openPage(page, origin);
      assert.equal(await page.evaluate(() => window.isSecureContext), true);
      assert.equal(await page.evaluate(() => typeof navigator.requestMIDIAccess), 'function');
    },
  },
];
