// The page kept by its service worker: after a first visit it opens with its server gone and
// still writes a preset to the simulated board; when the site serves a new version, the open
// page offers a reload, and only the user's Reload brings the new version in. Each test serves
// the site (or a copy of it) on a server of its own, which it can stop or change.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expectNoAxeViolations } from './accessibility.mjs';
import { writeToBoard } from './editor_helpers.mjs';
import { openPage } from './page_helpers.mjs';

const webFolder = join(dirname(fileURLToPath(import.meta.url)), '..');

async function ownServer(serve, site) {
  const server = await serve(site);
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

function stop(server) {
  server.closeAllConnections();
  return new Promise((stopped) => server.close(stopped));
}

// The page's first visit, until the service worker serves it.
async function firstVisit(page, origin) {
  const shown = await openPage(page, origin, '?sim');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return shown;
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

export default [
  {
    name: 'offline after the first visit: the page opens with its server stopped and writes to the simulated board',
    async run({ page, site, serve }) {
      const { server, origin } = await ownServer(serve, site);
      await firstVisit(page, origin);
      await stop(server);
      await assert.rejects(fetch(`${origin}/index.html`));

      const { errors } = await openPage(page, origin, '?sim');
      assert.equal(await page.$eval('#version', (e) => e.textContent),
                   `tonquill ${process.env.TONQUILL_VERSION}`);
      await page.click('#tab-editor');
      assert.match(await writeToBoard(page, 'offline'),
                   /^0x3A words written into memory in .* \(erased in .*\)$/);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'a new version served: the page offers a reload and keeps its own until Reload is pressed',
    async run({ page, site, serve }) {
      const copy = mkdtempSync(join(tmpdir(), 'tonquill-site-'));
      cpSync(site, copy, { recursive: true });
      const { server, origin } = await ownServer(serve, copy);
      try {
        await firstVisit(page, origin);
        const [oldCache] = await cacheNames(page);
        await page.evaluate(() => { window.sameDocument = true; });

        // A change to one file makes a new worker, as the build makes it.
        appendFileSync(join(copy, 'page.css'), '\n/* a newer version */\n');
        execFileSync(process.execPath, [join(webFolder, 'offline_worker.mjs'), copy,
                                        join(webFolder, 'site', 'service-worker.js'),
                                        join(copy, 'service-worker.js')]);
        await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
        await page.waitForSelector('#update-notice', { visible: true });
        assert.equal(await page.$eval('#update-notice p', (line) => line.textContent),
                     'A new version of this page is ready.');
        assert.equal(await page.evaluate(() => window.sameDocument), true);
        await expectNoAxeViolations(page, 'the page offering a new version');
        assert.doesNotMatch(await page.evaluate(async () => (await fetch('page.css')).text()),
                            /a newer version/);

        await Promise.all([page.waitForNavigation(), page.click('#update-reload')]);
        await page.waitForFunction(() => document.getElementById('version').textContent);
        assert.equal(await page.evaluate(() => window.sameDocument), undefined);
        assert.equal(await page.$eval('#update-notice', (notice) => notice.hidden), true);
        assert.match(await page.evaluate(async () => (await fetch('page.css')).text()),
                     /a newer version/);
        const caches = await cacheNames(page);
        assert.equal(caches.length, 1);
        assert.notEqual(caches[0], oldCache);
      } finally {
        await stop(server);
        rmSync(copy, { recursive: true, force: true });
      }
    },
  },
];
