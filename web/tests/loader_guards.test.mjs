// What keeps a transfer and the page safe: a file the browser cannot read, a reload during a
// transfer, a destination without digits, Write to board while the loader is busy, and the
// simulated board said to be one when MIDI cannot start.

import assert from 'node:assert/strict';
import { expectNoAxeViolations } from './accessibility.mjs';
import {
  bankFile, Control, fileOnDisk, giveFile, openLoader, setDestination, text, untilIdle,
} from './loader_helpers.mjs';

// Starts a long upload and waits until its download runs; the promise of its end (in an object,
// which the async function's own promise does not wait for).
async function startLongUpload(page) {
  await giveFile(page, fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000)));
  await page.evaluate(() => { window.statusLog = []; });
  const ended = untilIdle(page, () => page.click(Control.update), () => 'OK');
  await page.waitForFunction(() => window.statusLog.some((t) => t.includes('(0x000')));
  return { ended };
}

export default [
  {
    name: 'a file the browser cannot read (over 2 GB, a folder) is said to be so, and the page stays usable',
    async run({ page, origin }) {
      await openLoader(page, origin);
      for (const [name, error] of [['HUGE.BIN', 'NotReadableError'], ['FOLDER', 'NotFoundError']]) {
        await page.evaluate((fileName, errorName) => {
          const unreadable = new File([], fileName);
          unreadable.arrayBuffer = () => Promise.reject(new DOMException('cannot read', errorName));
          document.dispatchEvent(new CustomEvent('tonquill:open-file', { detail: { file: unreadable } }));
        }, name, error);
        await page.waitForFunction((selector) => document.querySelector(selector).textContent !== '', {},
                                   Control.fileError);
        assert.match(await text(page, Control.fileError), new RegExp(`"${name}" \\(${error}\\)`));
      }
      assert.equal(await text(page, Control.fileLine), 'No file selected ...');
      // Still live: a file the browser gives through the launch queue is taken as a picked one.
      await untilIdle(page, () => page.evaluate(() => {
        document.dispatchEvent(new CustomEvent('tonquill:open-file', {
          detail: { file: new File([new Uint8Array(1000)], 'GIVEN.BIN') },
        }));
      }));
      assert.equal(await text(page, Control.fileLine), 'GIVEN.BIN');
      assert.equal(await text(page, Control.fileError), '');
    },
  },
  {
    name: 'a reload during a transfer is asked about, and the transfer goes on when the user stays',
    async run({ page, origin }) {
      await openLoader(page, origin);
      const { ended } = await startLongUpload(page);
      // The guard as the browser asks it: the event's default prevented.
      const guarded = await page.evaluate(() => {
        const event = new Event('beforeunload', { cancelable: true });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      });
      assert.equal(guarded, true);
      const asked = new Promise((resolve) => page.once('dialog', async (dialog) => {
        resolve(dialog.type());
        await dialog.dismiss();
      }));
      // A reload the user starts (the page has had a click): the browser asks, the user stays.
      page.reload().catch(() => null);
      assert.equal(await Promise.race([asked, new Promise((resolve) => setTimeout(() => resolve('not asked'), 5000))]),
                   'beforeunload');
      await ended;
      assert.match(await text(page, Control.result), /^0x25800 words written into memory in /);
    },
  },
  {
    name: 'a destination without digits ("", "0x") is refused as tonquill refuses it, and Update waits for one',
    async run({ page, origin }) {
      await openLoader(page, origin);
      await giveFile(page, fileOnDisk('DATA.BIN', new Uint8Array(64)));
      for (const typed of ['', '0x']) {
        await setDestination(page, typed);
        if (typed === '') {
          await page.$eval(Control.destination, (field) => field.dispatchEvent(new Event('input')));
        }
        assert.equal(await text(page, Control.destinationError), `"${typed}" is not a hexadecimal number`);
        assert.equal(await page.$eval(Control.destination, (field) => field.getAttribute('aria-invalid')), 'true');
        const boxes = await untilIdle(page, () => page.click(Control.update));
        assert.deepEqual(boxes, []);
        assert.equal(await text(page, Control.result), '');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'loader-destination');
      }
      await setDestination(page, '0x80000');
      assert.equal(await text(page, Control.destinationError), '');
      await untilIdle(page, () => page.click(Control.update));
      assert.match(await text(page, Control.result), /^0x20 words written into memory in /);
    },
  },
  {
    name: 'Write to board while a transfer runs says the loader is busy; Reboot and About cannot be pressed meanwhile',
    async run({ page, origin }) {
      await openLoader(page, origin);
      const { ended } = await startLongUpload(page);
      const done = await page.evaluate(() => new Promise((resolve) => {
        document.addEventListener('tonquill:write-preset-done', (event) => resolve(event.detail), { once: true });
        document.dispatchEvent(new CustomEvent('tonquill:write-preset', {
          detail: { name: 'BUSY.TQP', bytes: new Uint8Array(116) },
        }));
      }));
      assert.equal(done.ok, false);
      assert.match(done.resultText, /busy/);
      assert.match(await text(page, Control.busyNote), /busy/);
      assert.deepEqual(await page.$$eval([Control.reboot, Control.about, Control.update].join(','),
                                         (buttons) => buttons.map((b) => b.disabled)), [true, true, true]);
      await ended;
      assert.equal(await text(page, Control.fileLine), 'SOUNDS.TQB');
      assert.equal(await text(page, Control.busyNote), '');
    },
  },
  {
    name: 'Reboot says that the request was sent',
    async run({ page, origin }) {
      await openLoader(page, origin);
      await untilIdle(page, () => page.click(Control.reboot));
      assert.equal(await text(page, Control.rebootLine), 'Reboot request sent to the board.');
    },
  },
  {
    name: 'when MIDI cannot start (refused, or no sequencer), the notice says what to do and the simulated board carries its badge',
    async run({ page, origin }) {
      await page.browserContext().overridePermissions(origin, []);
      await openLoader(page, origin, '');
      const notice = await text(page, '#support-notice');
      for (const said of ['Chrome, Edge and Opera', 'Only the simulated board is listed.',
                          'control and reprogram your MIDI devices', 'ALSA sequencer']) {
        assert.ok(notice.includes(said), `${said} in: ${notice}`);
      }
      assert.equal(await page.$eval(Control.midiOut, (list) => list.value), 'Simulated board');
      assert.equal(await page.$eval(Control.badge, (badge) => badge.hidden), false);
      assert.equal(await text(page, Control.boardInfo), 'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)');
      await expectNoAxeViolations(page, 'the loader with its notice');
    },
  },
];
