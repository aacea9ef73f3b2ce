// What the browser tests do with the loader in the page: open it, give it files, press its
// buttons, answer its questions, and read what it showed; and what `tonquill upload --sim`
// prints for the same file.

import { execFile } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { tonquillProgram } from './tonquill_program.mjs';

// The loader's controls as the page names them.
export const Control = {
  midiRadio: '#loader-midi',
  serialRadio: '#loader-serial',
  serialList: '#loader-serial-port',
  update: '#loader-update',
  stop: '#loader-stop',
  progress: '#loader-progress',
  browse: '#loader-pick',
  fileInput: '#loader-file-input',
  destination: '#loader-destination',
  destinationError: '#loader-destination-error',
  midiOut: '#loader-midi-out',
  midiIn: '#loader-midi-in',
  memoryType: '#loader-memory-type',
  status: '#loader-status',
  log: '#loader-log',
  result: '#loader-result',
  fileLine: '#loader-file',
  fileError: '#loader-file-error',
  refresh: '#loader-refresh',
  boardInfo: '#loader-board',
  badge: '#loader-sim-badge',
  reboot: '#loader-reboot',
  rebootLine: '#loader-reboot-line',
  about: '#loader-about',
  busyNote: '#loader-busy-note',
};

export const text = (page, selector) => page.$eval(selector, (e) => e.textContent);

// The page on `query`, once its window has looked for the board; its errors are collected.
export async function openLoader(page, origin, query = '?sim') {
  const errors = [];
  const requested = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('request', (request) => requested.push(request.url()));
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction((selector) => document.querySelector(selector)?.textContent &&
                             document.getElementById('loader').dataset.busy === 'false', {},
                             Control.boardInfo);
  await watchWindow(page);
  return { errors, requested };
}

// From now on: every text the status line is given (window.statusLog), every text of the status
// line and the board in the order they were shown (window.shownLog), and how often the loader
// has come back from an operation (window.idleCount).
async function watchWindow(page) {
  await page.evaluate((statusSelector, boardSelector) => {
    window.statusLog = [];
    window.shownLog = [];
    window.idleCount = 0;
    const status = document.querySelector(statusSelector);
    // One observer for both, whose records come in the order of the changes.
    const shown = new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node.textContent === '') continue;
          if (change.target === status) window.statusLog.push(node.textContent);
          window.shownLog.push(node.textContent);
        }
      }
    });
    shown.observe(status, { childList: true });
    shown.observe(document.querySelector(boardSelector), { childList: true });
    const loader = document.getElementById('loader');
    new MutationObserver(() => {
      if (loader.dataset.busy === 'false') window.idleCount += 1;
    }).observe(loader, { attributes: true, attributeFilter: ['data-busy'] });
  }, Control.status, Control.boardInfo);
}

// A go-ahead for every question, an OK for a lone OK (as `tonquill upload --yes` answers).
export const goAhead = (box) => ['OK', 'Yes', 'Ignore'].find((name) => box.buttons.includes(name));

// Runs `act` (a click, a key) and waits until the loader's operation has ended; the question
// that came up meanwhile is answered by `answerBoxes` (text -> button name), the texts of all are returned.
export async function untilIdle(page, act, answerBoxes = () => null) {
  const before = await page.evaluate(() => window.idleCount);
  await act();
  const boxes = [];
  for (;;) {
    const next = await page.waitForFunction((count) => {
      if (window.idleCount > count) return 'idle';
      return document.querySelector('dialog.tq-box[open]') ? 'box' : false;
    }, { polling: 20, timeout: 60000 }, before);
    if ((await next.jsonValue()) === 'idle') return boxes;
    const box = await readBox(page);
    boxes.push(box);
    const answer = answerBoxes(box);
    if (!answer) throw new Error(`a box nobody answers: ${JSON.stringify(box)}`);
    await answerBox(page, answer);
  }
}

// The box open now: its caption, text and button names.
export function readBox(page) {
  return page.$eval('dialog.tq-box[open]', (box) => ({
    caption: box.querySelector('.tq-caption').textContent,
    text: box.querySelector('.tq-box-text').textContent,
    buttons: [...box.querySelectorAll('button')].map((b) => b.textContent),
    focused: document.activeElement?.textContent,
  }));
}

export async function answerBox(page, name) {
  await page.$$eval('dialog.tq-box[open] button', (buttons, wanted) => {
    buttons.find((b) => b.textContent === wanted).click();
  }, name);
}

// Writes the file in a folder of the test's own and gives it to the page's file input.
export function fileOnDisk(name, bytes) {
  const folder = mkdtempSync(join(tmpdir(), 'tonquill-loader-test-'));
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

export async function giveFile(page, path) {
  const input = await page.$(Control.fileInput);
  await untilIdle(page, () => input.uploadFile(path), () => null);
}

export async function setDestination(page, address) {
  await page.$eval(Control.destination, (field) => { field.value = ''; });
  await page.type(Control.destination, address);
}

// ---- The files ----

function pattern(size) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 1) bytes[i] = (i * 7 + 1) & 0xff;
  return bytes;
}

// A sound bank file: "Bank", its destination, the format tag.
export function bankFile(size, destination) {
  const bank = pattern(size);
  bank.set(Buffer.from('Bank'), 0);
  new DataView(bank.buffer).setUint32(4, destination, true);
  bank.set(Buffer.from('0033'), 146);
  return bank;
}

// A firmware image: "RD", the signature, the version, and the word that makes the words sum to 0.
export function firmwareImage(version, size = 0x400) {
  const image = pattern(size);
  image.set(Buffer.from('RD'), 0);
  image.set(Buffer.from('TQFIRMWARE'), 22);
  image.set(Buffer.from(version), 32);
  const words = new DataView(image.buffer);
  words.setUint16(38, 0, true);
  let sum = 0;
  for (let i = 0; i + 1 < size; i += 2) sum = (sum + words.getUint16(i, true)) & 0xffff;
  words.setUint16(38, (0x10000 - sum) & 0xffff, true);
  return image;
}

// ---- tonquill on this machine ----

export { tonquillProgram };

// The words of a board both sides run: the page's in its address, the console's after
// --sim-board.
export const boardQuery = (words) => `?sim&board=${encodeURIComponent(words)}`;

export function runTonquill(args) {
  return new Promise((done, failed) => {
    execFile(tonquillProgram(), args, { timeout: 280000, maxBuffer: 1 << 24 },
             (error, stdout, stderr) => {
               if (error && error.code === undefined) failed(error);
               else done({ stdout, stderr, code: error ? error.code : 0 });
             });
  });
}

// The lines a user reads, the ones that differ from run to run made alike: the file's date, the
// seconds a step took; and of the addresses a download reaches, the last of each run (the console
// writes them at most once a second, the window after every packet).
export function comparableLines(lines) {
  const alike = lines
    .filter((line) => !/^[A-Z][a-z]+day, [A-Z][a-z]+ \d{2}, \d{4}$/.test(line))
    .map((line) => line.replace(/in \d+ s\b|in less than 1 second/g, 'in SECONDS'));
  const address = /^downloading into memory \.\.\. {2}\(0x[0-9A-F]{8}\) {3}$/;
  return alike.filter((line, i) => !(address.test(line) && address.test(alike[i + 1] ?? '')));
}
