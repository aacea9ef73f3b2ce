// The page as it loads: the version line, the tools' tabs with the loader first, the loader's
// window with the simulated board in the page found, and nothing fetched from anywhere but the
// page's own origin.

import assert from 'node:assert/strict';
import { BoardLine, openPage } from './page_helpers.mjs';

export default [
  {
    name: 'the page shows the version and the loader with the simulated board, all from its origin',
    async run({ page, origin }) {
      const { requested, errors } = await openPage(page, origin);
      assert.equal(await page.$eval('#version', (e) => e.textContent),
                   `tonquill ${process.env.TONQUILL_VERSION}`);
      assert.equal(await page.$eval('#loader-board', (e) => e.textContent), BoardLine);
      assert.deepEqual(requested.filter((url) => !url.startsWith(`${origin}/`)), []);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'the tab list shows the loader first and switches to the editor\'s and the library\'s sections',
    async run({ page, origin }) {
      await openPage(page, origin);
      const shown = () => page.evaluate(() => ['loader', 'editor', 'library'].map((id) => !document.getElementById(id).hidden));
      assert.deepEqual(await page.$$eval('[role="tablist"] [role="tab"]', (tabs) => tabs.map((t) => t.textContent)),
                       ['Loader', 'Preset Editor', 'Library']);
      assert.deepEqual(await shown(), [true, false, false]);
      await page.focus('#tab-loader');
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await shown(), [false, true, false]);
      assert.equal(await page.$eval('#tab-editor', (t) => t.getAttribute('aria-selected')), 'true');
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await shown(), [false, false, true]);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'tab-library');
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await shown(), [true, false, false]);
      await page.keyboard.press('ArrowLeft');
      assert.deepEqual(await shown(), [false, false, true]);
      await page.click('#tab-loader');
      assert.deepEqual(await shown(), [true, false, false]);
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
