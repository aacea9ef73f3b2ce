// The page as one file (site/tonquill-tool.html), opened from the disk through a file:// address:
// it needs nothing beside it, its loader finds the simulated board, the editor writes to that
// board through the loader, and the browser offers it what a site gets.

import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { writeToBoard } from './editor_helpers.mjs';
import { BoardLine, openPage } from './page_helpers.mjs';

const OneFile = 'tonquill-tool.html';
const folderOf = (site) => pathToFileURL(site).href;

export default [
  {
    name: 'from the disk: the version and the loader with the simulated board, nothing read but the file',
    async run({ page, site }) {
      const { requested, errors } = await openPage(page, folderOf(site), `${OneFile}?sim`);
      assert.equal(await page.$eval('#version', (e) => e.textContent),
                   `tonquill ${process.env.TONQUILL_VERSION}`);
      assert.equal(await page.$eval('#loader-board', (e) => e.textContent), BoardLine);
      // It starts from the disk, as index.html does not.
      assert.equal(await page.$eval('#file-notice', (e) => e.hidden), true);
      const itself = `${folderOf(site)}/${OneFile}?sim`;
      assert.deepEqual(requested.filter((url) => url !== itself && !url.startsWith('data:')), []);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'from the disk: the editor\'s Write to board goes through the loader to the simulated board',
    async run({ page, site }) {
      const { errors } = await openPage(page, folderOf(site), `${OneFile}?sim`);
      await page.click('#tab-editor');
      assert.match(await writeToBoard(page, 'offline'),
                   /^0x3A words written into memory in .* \(erased in .*\)$/);
      assert.equal(await page.$eval('#loader-file', (line) => line.textContent), 'offline.TQP');
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'from the disk: a secure context with Web MIDI and Web Serial; a refused MIDI permission is said',
    async run({ page, site }) {
      // This browser's profile grants MIDI to the test server's origin alone.
      await openPage(page, folderOf(site), OneFile);
      assert.deepEqual(await page.evaluate(() => [window.isSecureContext,
                                                   typeof navigator.requestMIDIAccess,
                                                   typeof navigator.serial]),
                       [true, 'function', 'object']);
      assert.match(await page.$eval('#support-notice', (notice) => notice.textContent),
                   /^This copy of the page, opened from a file, may not use your MIDI devices/);
    },
  },
];
