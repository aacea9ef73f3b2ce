// The page's colours follow the system's light or dark preference (the browser's emulated
// `prefers-color-scheme`): the page, the editor's panel and its texts change, and axe finds no
// text with too little contrast, nor anything else, in either, on the loader's tab and the
// editor's.

import assert from 'node:assert/strict';
import { expectNoAxeViolations } from './accessibility.mjs';
import { openPage } from './page_helpers.mjs';

// The relative luminance of a computed rgb() colour, as the contrast formula counts it.
function luminance(colour) {
  const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
    const s = Number(c) / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

const shownColours = (page) => page.evaluate(() => {
  const style = (selector) => getComputedStyle(document.querySelector(selector));
  return {
    page: style('body').backgroundColor,
    text: style('body').color,
    panel: style('.editor-panes').backgroundColor,
    panelText: style('.editor-panes').color,
  };
});

export default [
  {
    name: 'light and dark: the page\'s colours follow the system, and axe finds nothing on either tab',
    async run({ page, origin }) {
      const { errors } = await openPage(page, origin, '?sim');
      const seen = {};
      for (const scheme of ['light', 'dark']) {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await page.click('#tab-loader');
        await expectNoAxeViolations(page, `the loader's tab, ${scheme}`);
        await page.click('#tab-editor');
        await expectNoAxeViolations(page, `the editor's tab, ${scheme}`);
        seen[scheme] = await shownColours(page);
      }
      for (const [part, light] of Object.entries(seen.light)) {
        assert.notEqual(seen.dark[part], light, part);
      }
      assert.ok(luminance(seen.dark.page) < 0.05 && luminance(seen.dark.text) > 0.6, seen.dark);
      assert.ok(luminance(seen.light.page) > 0.9 && luminance(seen.light.text) < 0.05, seen.light);
      assert.deepEqual(errors, []);
    },
  },
];
