// The page as an app: its manifest makes it installable (the browser finds nothing missing),
// with its icons at the sizes named; the files the system opens the installed app with go to
// the editor (a preset) or to the loader (the rest); and index.html opened from the disk, where
// it cannot start, says what to open instead.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { expectNoAxeViolations } from './accessibility.mjs';
import { WorkedExample } from './editor_helpers.mjs';
import { bankFile, Control, text } from './loader_helpers.mjs';
import { openPage } from './page_helpers.mjs';

// A PNG's width and height, from its header.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

// The launch queue as an installed app's window has it, with its consumer kept in the page:
// headless Chromium installs no app and launches none with files.
const launchQueueStandIn = () => {
  Object.defineProperty(window, 'launchQueue', {
    value: { setConsumer: (consumer) => { window.launchConsumer = consumer; } },
  });
};

// The system opening the app with these files: (name, bytes) pairs.
async function launchWith(page, files) {
  await page.waitForFunction(() => typeof window.launchConsumer === 'function');
  await page.evaluate(async (named) => {
    await window.launchConsumer({
      files: named.map(([name, bytes]) => ({
        kind: 'file', name, getFile: async () => new File([new Uint8Array(bytes)], name),
      })),
    });
  }, files.map(([name, bytes]) => [name, [...bytes]]));
}

export default [
  {
    name: 'the manifest makes the page installable, standalone, with its icons and its files',
    async run({ page, origin, site }) {
      await openPage(page, origin);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const session = await page.createCDPSession();
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { errors, data } = await session.send('Page.getAppManifest');
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.display, 'standalone');
      assert.deepEqual(manifest.file_handlers[0].accept, {
        'application/x-tonquill-preset': ['.TQP'], 'application/x-tonquill-soundbank': ['.TQB'],
      });
      const pngs = manifest.icons.filter((icon) => icon.type === 'image/png');
      assert.deepEqual(pngs.map((icon) => [icon.sizes, icon.purpose]),
                       [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]);
      for (const icon of pngs) {
        const side = Number(icon.sizes.split('x')[0]);
        assert.deepEqual(pngSize(readFileSync(join(site, icon.src))), [side, side], icon.src);
      }
      // A system cuts a maskable icon to its own shape: it has no clear corners to show, as the
      // others, with their rounded ones, have.
      const cornerAlpha = (src) => page.evaluate(async (address) => {
        const image = new Image();
        image.src = address;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, 1, 1).data[3];
      }, src);
      assert.deepEqual(await Promise.all(pngs.map((icon) => cornerAlpha(icon.src))), [0, 0, 255]);
    },
  },
  {
    name: 'an opened preset loads into the editor as Load loads it, another file goes to the loader',
    async run({ page, origin }) {
      await page.evaluateOnNewDocument(launchQueueStandIn);
      const { errors } = await openPage(page, origin, '?sim');
      await launchWith(page, [['example.TQP', WorkedExample]]);
      await page.waitForFunction(() =>
        document.getElementById('PresetFileName').value === 'example.TQP');
      assert.equal(await page.$eval('#editor', (editor) => editor.hidden), false);
      assert.equal(await page.$eval('#CheckMIDIInputRoute', (box) => box.checked), true);

      await launchWith(page, [['BANK.TQB', bankFile(0x200, 0x10000)]]);
      await page.waitForFunction((line) => document.querySelector(line).textContent === 'BANK.TQB',
                                 {}, Control.fileLine);
      assert.equal(await page.$eval('#loader', (loader) => loader.hidden), false);
      assert.equal(await page.$eval('#PresetFileName', (box) => box.value), 'example.TQP');
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'index.html opened from the disk names the one-file page and the server instead',
    async run({ page, site }) {
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(pathToFileURL(join(site, 'index.html')).href);
      await page.waitForSelector('#file-notice', { visible: true });
      const notice = await text(page, '#file-notice');
      assert.match(notice, /tonquill-tool\.html/);
      assert.match(notice, /serve this folder/);
      assert.deepEqual(await page.$$eval('#loader, #editor, [role="tablist"]',
                                         (shown) => shown.map((e) => e.checkVisibility())),
                       [false, false, false]);
      await expectNoAxeViolations(page, 'the notice of a page opened from the disk');
      assert.deepEqual(errors, []);
    },
  },
];
