// The page's figures inside the test VM, on the kernel's devices through Chromium's own Web MIDI
// and Web Serial: a 300 KB upload in the page against `tonquill upload` over the same ALSA
// sequencer ports (`tonquill sim --midi`) and the same USB serial adapter (the host's board
// behind /dev/ttyUSB0), and the CPU the browser takes while the page waits on a board. All of it
// under the VM's plain emulation, so the times are the emulator's, not a machine's.
//
//     VM_SERIAL=1 bash scripts/vm-test.sh -- node bench/web_vm_figures.mjs
//
// ROUNDS (default 2) uploads of each kind; WAIT_SECONDS (default 5) of each CPU window.

import { readdirSync, readFileSync } from 'node:fs';
import { launchChromium, serve } from '../web/tests/run.mjs';
import {
  bankFile, Control, fileOnDisk, giveFile, goAhead, openLoader, runTonquill, setDestination,
  untilIdle,
} from '../web/tests/loader_helpers.mjs';
import { openOnAdapter } from '../web/tests/vm/serial_adapters.mjs';
import { startBoard } from '../web/tests/vm/vm_board.mjs';
import { noteUpdateTimes, timedUpdate } from './update_timing.mjs';
import { presetPath } from '../web/tests/vm/vm_page.mjs';

const Rounds = Number(process.env.ROUNDS ?? 2);
const WaitSeconds = Number(process.env.WAIT_SECONDS ?? 5);
const site = process.env.VM_WEB_SITE;
const origin = process.env.VM_WEB_ORIGIN;
if (!site || !origin) {
  console.error('run inside the test VM: VM_SERIAL=1 bash scripts/vm-test.sh -- node bench/web_vm_figures.mjs');
  process.exit(2);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const bank = fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000));

// Emulation is slow: a page's waits get five times puppeteer's default.
async function newPage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(150000);
  return page;
}

// ---- CPU: the renderer's main thread (page.metrics) and every process of the browser ----

// Clock ticks of user and system time of the process and all its descendants.
function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const fields = readFileSync(`/proc/${name}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  const inTree = (pid) => pid === root || (parents.has(pid) && pid > 1 && inTree(parents.get(pid)));
  return [...ticks].filter(([pid]) => inTree(pid)).reduce((sum, [, t]) => sum + t, 0);
}

// Over `during`: the share of one core the page's main thread was busy, and the browser's
// processes together (100 ticks a second).
async function cpuShare(page, browserPid, during) {
  const before = await page.metrics();
  const ticksBefore = treeTicks(browserPid);
  const start = performance.now();
  await during();
  const wallS = (performance.now() - start) / 1000;
  const after = await page.metrics();
  const main = (100 * (after.TaskDuration - before.TaskDuration)) / wallS;
  const all = (treeTicks(browserPid) - ticksBefore) / wallS;
  return `${wallS.toFixed(1)} s: page's main thread ${main.toFixed(1)} %, Chromium's processes ${all.toFixed(1)} %`;
}

// ---- Uploads: the page's, from the click on Update to its result line, on the page's clock ----

async function pageUpload(page, path) {
  await giveFile(page, path);
  await noteUpdateTimes(page);
  const { took, result } = await timedUpdate(page, goAhead);
  if (!/words written into memory/.test(result)) throw new Error(`the page's upload: ${result}`);
  return took;
}

async function consoleUpload(args) {
  const start = performance.now();
  const run = await runTonquill(['upload', bank, '--yes', ...args]);
  if (run.code !== 0) throw new Error(`tonquill upload: ${run.stdout}${run.stderr}`);
  return performance.now() - start;
}

function report(title, pageTimes, consoleTimes) {
  console.log(`## ${title}\n`);
  console.log(`page, click to result line: ${pageTimes.map(seconds).join(', ')}; median ${seconds(median(pageTimes))}`);
  console.log(`tonquill upload, wall: ${consoleTimes.map(seconds).join(', ')}; median ${seconds(median(consoleTimes))}`);
  console.log(`page / console: ${(median(pageTimes) / median(consoleTimes)).toFixed(2)}\n`);
}

async function midiUploads(browser) {
  const pageTimes = [];
  const consoleTimes = [];
  for (let round = 0; round < Rounds; round += 1) {
    let board = await startBoard(['--midi']);
    const page = await newPage(browser);
    try {
      await openLoader(page, origin, '');
      pageTimes.push(await pageUpload(page, bank));
    } finally {
      await page.close();
      await board.stop();
    }
    board = await startBoard(['--midi']);
    try {
      consoleTimes.push(await consoleUpload([]));
    } finally {
      await board.stop();
    }
  }
  report('A 300 KB bank over the ALSA sequencer (tonquill sim --midi)', pageTimes, consoleTimes);
}

async function serialUploads(browser) {
  const pageTimes = [];
  const consoleTimes = [];
  for (let round = 0; round < Rounds; round += 1) {
    const page = await newPage(browser);
    try {
      await openOnAdapter(page, origin, '1.05');
      pageTimes.push(await pageUpload(page, bank));
    } finally {
      await page.close();
    }
    consoleTimes.push(await consoleUpload(['--serial', '/dev/ttyUSB0']));
  }
  report('A 300 KB bank over the USB serial adapter (ftdi_sio, 115200 baud after the change)',
         pageTimes, consoleTimes);
}

// ---- Waiting: a board that takes long to erase (MIDI), a silent serial line ----

async function midiWait(browser, browserPid) {
  const board = await startBoard(['--midi', '--slow-erase', String((WaitSeconds + 5) * 1000)]);
  const page = await newPage(browser);
  try {
    await openLoader(page, origin, '');
    await giveFile(page, await presetPath());
    await page.evaluate(() => { window.statusLog = []; });
    const ended = untilIdle(page, () => page.click(Control.update), goAhead);
    await page.waitForFunction(() => window.statusLog.some((t) => t.startsWith('Wait Flash')));
    const waiting = await cpuShare(page, browserPid, () => sleep(WaitSeconds * 1000));
    await ended;
    const idle = await cpuShare(page, browserPid, () => sleep(WaitSeconds * 1000));
    console.log('## CPU while the page waits (share of one core)\n');
    console.log(`Web MIDI, the board erasing (--slow-erase), ${waiting}`);
    console.log(`the same page idle afterwards, ${idle}`);
  } finally {
    await page.close();
    await board.stop();
  }
}

async function serialWait(browser, browserPid) {
  const page = await newPage(browser);
  try {
    await openOnAdapter(page, origin, null);
    await giveFile(page, fileOnDisk('DATA.BIN', new Uint8Array(64)));
    await setDestination(page, '0x80000');
    // Update after Update on the adapter with nothing behind it, each ending in the identity
    // wait's silence.
    const waiting = await cpuShare(page, browserPid, async () => {
      const end = performance.now() + WaitSeconds * 1000;
      while (performance.now() < end) await untilIdle(page, () => page.click(Control.update), goAhead);
    });
    console.log(`Web Serial, Updates back to back on the silent adapter (/dev/ttyUSB1), ${waiting}\n`);
  } finally {
    await page.close();
  }
}

const server = await serve(site, Number(new URL(origin).port));
const { browser, close } = await launchChromium(origin, 150000);
try {
  const browserPid = browser.process().pid;
  console.log(`(plain emulation: QEMU TCG, ${readFileSync('/proc/cpuinfo', 'utf8').match(/^processor/gm).length} vCPUs)\n`);
  await midiUploads(browser);
  await serialUploads(browser);
  await midiWait(browser, browserPid);
  await serialWait(browser, browserPid);
} finally {
  await close();
  server.close();
}
