// The web app's figures: the site's size, the time from navigation to a usable loader on the
// simulated board (the site, and its one-file copy from the disk), a 300 KB upload in the page
// against `tonquill upload --sim`, and the page's CPU during that upload, while the loader waits
// on a silent board, and while the page is idle.
//
//     cd web && node ../bench/web_figures.mjs [SITE_DIR]     (default ../build/web/site)
//
// Chromium and the server are the browser tests' (web/tests/run.mjs); tonquill is TONQUILL, else
// build/default/cli/tonquill. STARTS, UPLOADS and CPU_SECONDS change the rounds and the window.

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { launchChromium, serve } from '../web/tests/run.mjs';
import { noteUpdateTimes, timedUpdate } from './update_timing.mjs';
import {
  bankFile, Control, fileOnDisk, giveFile, goAhead, openLoader, runTonquill, setDestination,
  tonquillProgram,
} from '../web/tests/loader_helpers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] ?? join(here, '../build/web/site'));
const Starts = Number(process.env.STARTS ?? 5);
const Uploads = Number(process.env.UPLOADS ?? 3);
const CpuSeconds = Number(process.env.CPU_SECONDS ?? 3);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- 1. The site's files, raw and as gzip -9 sends them; the one-file copy apart ----

function filesUnder(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

// The page's one-file copy lies among the site's files, and stands for all the others.
const OneFile = 'tonquill-tool.html';

function siteSize() {
  console.log(`## The site (${site})\n\n| file | raw | gzip -9 |\n|---|---|---|`);
  let raw = 0;
  let zipped = 0;
  const sizeLine = (path) => {
    const bytes = readFileSync(path);
    const packed = gzipSync(bytes, { level: 9 }).length;
    console.log(`| ${relative(site, path)} | ${kib(bytes.length)} | ${kib(packed)} |`);
    return [bytes.length, packed];
  };
  for (const path of filesUnder(site).sort().filter((path) => relative(site, path) !== OneFile)) {
    const [bytes, packed] = sizeLine(path);
    raw += bytes;
    zipped += packed;
  }
  console.log(`| all | ${kib(raw)} | ${kib(zipped)} |`);
  sizeLine(join(site, OneFile));
  console.log('');
}

// ---- 2. Navigation to the loader's board line, each in a browser of its own ----

// The page notes when the board line first has its text, on its own clock (0: navigation start).
function noteBoardLine(page) {
  return page.evaluateOnNewDocument((selector) => {
    new MutationObserver((_, observer) => {
      if (document.querySelector(selector)?.textContent) {
        window.boardLineAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  }, Control.boardInfo);
}

// `where` and `query` as openLoader takes them: the served site, or the one file on the disk.
async function startTimes(origin, where, query, label) {
  const times = [];
  for (let round = 0; round < Starts; round += 1) {
    const { browser, close } = await launchChromium(origin);
    try {
      const page = await browser.newPage();
      await noteBoardLine(page);
      await openLoader(page, where, query);
      times.push(await page.evaluate(() => window.boardLineAt));
    } finally {
      await close();
    }
  }
  console.log(`## Navigation to the board line (${label}, fresh profile each)\n`);
  console.log(`runs: ${times.map((t) => `${t.toFixed(0)} ms`).join(', ')}; median ${median(times).toFixed(0)} ms\n`);
}

// ---- 3. A 300 KB bank: the page's Update against tonquill upload --sim ----

// How late the page's timers fire: of each setTimeout, the delay asked and the delay it took.
function noteTimers(page) {
  return page.evaluateOnNewDocument(() => {
    const setTimer = window.setTimeout;
    window.timers = [];
    window.setTimeout = (callback, ms, ...args) => {
      const start = performance.now();
      return setTimer(() => {
        window.timers.push([ms, performance.now() - start]);
        callback(...args);
      }, ms);
    };
  });
}

// From the click on Update to the result line, on the page's clock, and how long its sleeps of
// at most 1 ms took, and the renderer's main thread meanwhile; boxes get their go-ahead.
async function pageUpload(browser, origin, path) {
  const page = await browser.newPage();
  try {
    await noteTimers(page);
    await openLoader(page, origin, '?sim');
    await giveFile(page, path);
    await noteUpdateTimes(page);
    await page.evaluate(() => { window.timers = []; });
    let update;
    const busy = await cpuShare(page, async () => { update = await timedUpdate(page, goAhead); });
    const { took, result, boxes } = update;
    const shortSleeps = await page.evaluate(() =>
      window.timers.filter(([asked]) => asked <= 1).map(([, took]) => took));
    return { took, result, boxes: boxes.length, shortSleeps, busy };
  } finally {
    await page.close();
  }
}

async function consoleUpload(path) {
  const start = performance.now();
  // The page's board is a USB board: the console's the same, so that the two differ by host alone.
  const run = await runTonquill(['upload', '--sim', '--sim-board', 'link=usb', path, '--yes']);
  if (run.code !== 0) throw new Error(`tonquill upload --sim: ${run.stderr}`);
  return performance.now() - start;
}

async function uploads(browser, origin) {
  if (tonquillProgram() === null) throw new Error('no tonquill: set TONQUILL or build preset default');
  const path = fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000));
  const pageRuns = [];
  for (let round = 0; round < Uploads; round += 1) pageRuns.push(await pageUpload(browser, origin, path));
  const consoleTimes = [];
  for (let round = 0; round < Uploads; round += 1) consoleTimes.push(await consoleUpload(path));
  const pageTimes = pageRuns.map((run) => run.took);
  console.log('## A 300 KB bank (0x80000)\n');
  console.log(`page, click to result line: ${pageTimes.map(seconds).join(', ')}; median ${seconds(median(pageTimes))}`);
  console.log(`  boxes answered: ${pageRuns.map((run) => run.boxes).join(', ')}; result: ${JSON.stringify(pageRuns.at(-1).result)}`);
  const sleeps = pageRuns.at(-1).shortSleeps;
  console.log(`  timers of at most 1 ms (last run): ${sleeps.length}, median ${median(sleeps).toFixed(2)} ms, ` +
              `together ${seconds(sleeps.reduce((sum, ms) => sum + ms, 0))}`);
  console.log(`  the renderer's main thread, click to idle: ${pageRuns.map((run) => run.busy).join('; ')}`);
  console.log(`tonquill upload --sim --sim-board link=usb, wall: ${consoleTimes.map(seconds).join(', ')}; median ${seconds(median(consoleTimes))}`);
  console.log(`console / page: ${(median(consoleTimes) / median(pageTimes)).toFixed(1)}\n`);
}

// ---- 4. The renderer's CPU: the identity wait of a silent board, and the idle page ----

// The main thread's busy time over a span of wall time, as a share of one core.
async function cpuShare(page, during) {
  const before = await page.metrics();
  const start = performance.now();
  await during();
  const wallS = (performance.now() - start) / 1000;
  const after = await page.metrics();
  const share = (key) => `${((100 * (after[key] - before[key])) / wallS).toFixed(1)} %`;
  return `${wallS.toFixed(1)} s: tasks ${share('TaskDuration')}, script ${share('ScriptDuration')}`;
}

async function cpu(browser, origin) {
  const page = await browser.newPage();
  try {
    await openLoader(page, origin, '?sim&faults=no-identity');
    await giveFile(page, fileOnDisk('DATA.BIN', new Uint8Array(64)));
    await setDestination(page, '0x80000');
    // Update after Update, each ending in the board's silence; nothing polls the page meanwhile.
    let updates = 0;
    const waiting = await cpuShare(page, async () => {
      const end = performance.now() + CpuSeconds * 1000;
      while (performance.now() < end) {
        await page.evaluate((update) => new Promise((ended) => {
          const loader = document.getElementById('loader');
          new MutationObserver((_, observer) => {
            if (loader.dataset.busy === 'false') {
              observer.disconnect();
              ended();
            }
          }).observe(loader, { attributes: true, attributeFilter: ['data-busy'] });
          document.querySelector(update).click();
        }), Control.update);
        updates += 1;
      }
    });
    const idle = await cpuShare(page, () => sleep(CpuSeconds * 1000));
    console.log('## The renderer\'s main thread (page.metrics(), share of one core)\n');
    console.log(`silent board, ${updates} Updates back to back (identity waits), ${waiting}`);
    console.log(`idle page after them, ${idle}\n`);
  } finally {
    await page.close();
  }
}

const server = await serve(site);
const origin = `http://127.0.0.1:${server.address().port}`;
try {
  siteSize();
  await startTimes(origin, origin, '?sim', 'index.html?sim');
  await startTimes(origin, pathToFileURL(site).href, `${OneFile}?sim`, `file:// ${OneFile}?sim`);
  const { browser, close } = await launchChromium(origin);
  try {
    await cpu(browser, origin);
    await uploads(browser, origin);
  } finally {
    await close();
  }
} finally {
  server.close();
}
