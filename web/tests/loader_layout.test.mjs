// The loader for every reader: axe finds nothing idle, during a transfer and in each dialog, the
// bar shows in forced colours; at
// 360, 640 and 1280 px the layout reflows (no sideways scrolling, no text below 12 px, targets of
// 24 px at least).

import assert from 'node:assert/strict';
import { expectNoAxeViolations } from './accessibility.mjs';
import {
  answerBox, bankFile, Control, fileOnDisk, giveFile, openLoader, untilIdle,
} from './loader_helpers.mjs';

// What breaks the layout at this width: sideways scrolling, text below 12 px, a target below 24 px.
const layoutFaults = (page) => page.evaluate(() => {
  const faults = [];
  const root = document.documentElement;
  if (root.scrollWidth > root.clientWidth) faults.push(`scrolls sideways by ${root.scrollWidth - root.clientWidth} px`);
  const visible = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  for (const element of document.querySelectorAll('#loader *, dialog *')) {
    if (!visible(element)) continue;
    const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim());
    if (ownText && parseFloat(getComputedStyle(element).fontSize) < 12) {
      faults.push(`${element.id || element.tagName} has ${getComputedStyle(element).fontSize} text`);
    }
    if (element.matches('button, select, input:not([type="file"]), [tabindex="0"]')) {
      const { width, height } = element.getBoundingClientRect();
      if (width < 24 || height < 24) faults.push(`${element.id || element.tagName} is ${width}x${height}`);
    }
  }
  return faults;
});

export default [
  {
    name: 'axe finds nothing in the loader idle, during a transfer, in a question and in About',
    async run({ page, origin }) {
      await openLoader(page, origin);
      await expectNoAxeViolations(page, 'the loader, idle');

      await giveFile(page, fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000)));
      await page.evaluate(() => { window.statusLog = []; });
      await page.click(Control.update);
      await page.waitForFunction(() => window.statusLog.some((t) => t.includes('(0x000')) &&
                                        !document.getElementById('loader-progress-box').hidden);
      await expectNoAxeViolations(page, 'the loader during a transfer');
      // In forced colours the bar's fill keeps a colour of its own, apart from the track's.
      const devtools = await page.createCDPSession();
      await devtools.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
      assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
      const colours = await page.$eval(Control.progress, (bar) => [
        getComputedStyle(bar.firstElementChild).backgroundColor, getComputedStyle(bar).backgroundColor]);
      assert.notEqual(colours[0], colours[1], JSON.stringify(colours));
      assert.notEqual(colours[0], 'rgba(0, 0, 0, 0)');
      await devtools.send('Emulation.setEmulatedMedia', { features: [] });
      await page.click(Control.stop);
      await page.waitForSelector('dialog.tq-box[open]');
      await expectNoAxeViolations(page, 'the abort question');
      await answerBox(page, 'OK');
      await page.waitForFunction(() => document.getElementById('loader').dataset.busy === 'false');

      await page.click(Control.about);
      await page.waitForSelector('#loader-about-box[open]');
      await expectNoAxeViolations(page, 'About');
      await page.keyboard.press('Escape');
    },
  },
  {
    name: 'at 360, 640 and 1280 px the loader reflows, with text of 12 px and targets of 24 px at least',
    async run({ page, origin }) {
      for (const width of [360, 640, 1280]) {
        await page.setViewport({ width, height: 900 });
        await openLoader(page, origin);
        assert.deepEqual(await layoutFaults(page), [], `at ${width} px`);
        await page.click(Control.about);
        await page.waitForSelector('#loader-about-box[open]');
        assert.deepEqual(await layoutFaults(page), [], `About at ${width} px`);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => !document.getElementById('loader-about-box'));
        const boxes = await untilIdle(page, () => page.click(Control.update), () => 'OK');
        assert.deepEqual(boxes.map((box) => box.text), ['Please, choose first a file !']);
      }
      // The editor's tab hides the loader's steps, however they are laid out.
      await page.click('#tab-editor');
      assert.equal(await page.$eval('#loader', (loader) => loader.getClientRects().length), 0);
    },
  },
];
