// The loader in the page: the board it finds at start, the failures a faulty board brings (the
// fault plan in the page's address), the user's abort, the files and addresses it refuses, its
// About box, and its controls by keyboard.

import assert from 'node:assert/strict';
import {
  bankFile, Control, fileOnDisk, firmwareImage, giveFile, openLoader, setDestination, text,
  untilIdle,
} from './loader_helpers.mjs';

const presetPath = () => fileOnDisk('PRESET.TQP', presetBytes());

// A preset file as the editor writes it: its header record, 26 parameter records, the end.
function presetBytes() {
  const preset = new Uint8Array(116);
  const words = new DataView(preset.buffer);
  words.setUint32(0, 0x0001F6B9, true);
  for (let record = 1; record < 27; record += 1) words.setUint32(4 * record, 0x0040F600 | record, true);
  words.setUint32(108, 0xEEEEFFFF, true);
  words.setUint32(112, 0xFFFFFFFF, true);
  return preset;
}

// Gives the window the file (and the address), clicks Update, answers its boxes by `answer`;
// the status box's texts and the boxes.
async function update(page, path, { address, answer = () => null } = {}) {
  await giveFile(page, path);
  if (address) await setDestination(page, address);
  await page.evaluate(() => { window.statusLog = []; });
  const boxes = await untilIdle(page, () => page.click(Control.update), answer);
  return { status: await page.evaluate(() => window.statusLog), boxes };
}

const FailureOnNacks = '! Error encountered during process ! (@ [0x70000 - 0x70039[ )\n' +
  'NACK received 21 consecutively !';

export default [
  {
    name: 'on ?sim the loader finds the simulated board at start, from the page\'s origin alone, and says it is the simulated one',
    async run({ page, origin }) {
      const { errors, requested } = await openLoader(page, origin);
      assert.equal(await text(page, Control.boardInfo),
                   'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)');
      assert.equal(await page.$eval(Control.midiOut, (list) => list.value), 'Simulated board');
      assert.equal(await page.$eval(Control.midiIn, (list) => list.value), 'Simulated board');
      assert.equal(await page.$eval(Control.midiRadio, (radio) => radio.checked), true);
      assert.equal(await text(page, Control.fileLine), 'No file selected ...');
      assert.equal(await page.$eval(Control.badge, (badge) => badge.hidden ? '' : badge.textContent),
                   'Simulated board');

      // The same board on its serial port.
      await untilIdle(page, () => page.click(Control.serialRadio));
      assert.deepEqual(await page.$$eval([Control.midiRadio, Control.serialRadio].join(','),
                                         (radios) => radios.map((radio) => radio.checked)),
                       [false, true]);
      assert.equal(await page.$eval(Control.serialList, (list) => list.offsetParent ? list.value : ''),
                   'COM1 (Simulated board)');
      assert.equal(await page.$eval(Control.badge, (badge) => badge.hidden), false);
      assert.equal(await text(page, Control.boardInfo),
                   'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)');
      assert.deepEqual(requested.filter((url) => !url.startsWith(`${origin}/`)), []);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'a board that NACKs every packet, and one that never answers, end the Update with the window\'s failure lines',
    async run({ page, origin }) {
      await openLoader(page, origin, '?sim&faults=nack-every');
      const nacked = await update(page, presetPath());
      assert.deepEqual(nacked.boxes, []);
      // Whole seconds of the calendar: a short erase that spans a second's turn shows 1 s.
      assert.match(nacked.status.at(-1), /^\{Elapsed time in (less than 1 second|\d+ s) \(erased in (less than 1 second|\d+ s)\)\}\n/);
      assert.ok(nacked.status.at(-1).endsWith(`}\n${FailureOnNacks}`), nacked.status.at(-1));

      await openLoader(page, origin, '?sim&faults=no-identity');
      assert.equal(await text(page, Control.boardInfo), 'No board detected.');
      const silent = await update(page, presetPath());
      assert.deepEqual(silent.status, [
        'Requesting Target IDs',
        'PRESET.TQP\nBoard does not answer !\nCheck the communication link interface.',
      ]);
    },
  },
  {
    name: 'a fault word that names no fault, or a wrong board word, starts no board, and says which word',
    async run({ page, origin }) {
      const messages = [];
      page.on('console', (message) => messages.push(message.text()));
      for (const [query, said] of [
        ['?sim&faults=nack-evry', '"nack-evry" names no fault'],
        ['?sim&board=version=1.05,devic=24', 'board: devic=24: no board option has this name'],
        ['?sim&board=device=128', 'board: device=128: 128 is out of range 0 to 127'],
      ]) {
        await page.goto(`${origin}/${query}`);
        await page.waitForFunction(() => document.getElementById('version').textContent !== '');
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(await page.$(Control.update), null, query);
        assert.ok(messages.some((m) => m.includes(said)), messages.join('\n'));
      }
    },
  },
  {
    name: 'Escape or Stop during a transfer asks the abort question; Cancel goes on, OK ends it aborted',
    async run({ page, origin }) {
      await openLoader(page, origin);
      await giveFile(page, fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000)));
      await page.evaluate(() => { window.statusLog = []; });
      let questions = 0;
      const ended = untilIdle(page, () => page.click(Control.update), (box) => {
        assert.deepEqual([box.caption, box.text, box.buttons, box.focused],
                         ['Tonquill Loader', 'Abort update process ?', ['OK', 'Cancel'], 'OK']);
        questions += 1;
        return questions === 1 ? 'Cancel' : 'OK';
      });
      for (const press of [() => page.keyboard.press('Escape'), () => page.click(Control.stop)]) {
        await page.waitForFunction(() => window.statusLog.filter((t) => t.includes('(0x000')).length > 3 &&
                                          !document.querySelector('dialog.tq-box[open]'));
        assert.equal(await page.$eval(Control.stop, (stop) => stop.hidden || stop.disabled), false);
        await press();
        await page.waitForSelector('dialog.tq-box[open]');
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      await ended;
      assert.equal(questions, 2);
      assert.match((await page.evaluate(() => window.statusLog)).at(-1),
                   /^Update aborted by user: 0x[0-9A-F]+ of 0x25800 words written\nElapsed time in /);
      assert.match(await text(page, Control.result), /^Update aborted by user: /);
      assert.equal(await page.$eval(Control.stop, (stop) => stop.hidden), true);
    },
  },
  {
    name: 'an empty file, and a file that is no firmware below 0x4000, are refused with the window\'s messages; a firmware image away from 0 is asked about',
    async run({ page, origin }) {
      await openLoader(page, origin);
      const empty = await update(page, fileOnDisk('EMPTY.BIN', new Uint8Array(0)), { address: '0x80000' });
      assert.deepEqual(empty.boxes, []);
      assert.deepEqual(empty.status, ['EMPTY.BIN\nThe file is empty: nothing was sent.']);

      const low = await update(page, fileOnDisk('DATA.BIN', new Uint8Array(64)),
                               { address: '0x2000', answer: () => 'OK' });
      assert.deepEqual(low.boxes.map((box) => [box.caption, box.text, box.buttons]), [[
        'Operation canceled',
        'Seems to be NOT a firmware file,\nbeen downloaded at address below 0x4000.\nOPERATION NOT ALLOWED !',
        ['OK']]]);
      assert.deepEqual(low.status, []);

      const away = await update(page, fileOnDisk('FIRMWARE.BIN', firmwareImage('V1.06')),
                                { address: '0x2000', answer: () => 'Cancel' });
      assert.deepEqual(away.boxes.map((box) => [box.caption, box.text, box.buttons]), [[
        'Warning',
        'Seems to be a firmware file,\nbeen downloaded not at address 0.\nPress OK to continue.\n',
        ['OK', 'Cancel']]]);
      assert.deepEqual(away.status, []);
    },
  },
  {
    name: 'a file that would run past the flash\'s end at 0x200000 is refused before anything is erased; one that ends there is written',
    async run({ page, origin }) {
      await openLoader(page, origin);
      const past = await update(page, fileOnDisk('PAST.BIN', new Uint8Array(0x2002)),
                                { address: '0x1ff000', answer: () => 'OK' });
      assert.deepEqual(past.boxes.map((box) => [box.caption, box.text, box.buttons]), [[
        'Operation canceled',
        'The file does not fit into the flash memory:\n0x1001 words from 0x1ff000 would run past ' +
          'its end at 0x200000.\nOPERATION NOT ALLOWED !',
        ['OK']]]);
      assert.deepEqual(past.status, []);

      const fits = await update(page, fileOnDisk('FITS.BIN', new Uint8Array(0x2000)),
                                { address: '0x1ff000' });
      assert.deepEqual(fits.boxes, []);
      assert.match(fits.status.at(-1), /^0x1000 words written into memory in /);
    },
  },
  {
    name: 'a file reaches the loader by its picker, a cancelled picker leaves it, and a drop on the drop zone replaces it; the checks\' findings are shown',
    async run({ page, origin }) {
      await openLoader(page, origin);
      const path = presetPath();
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(Control.browse)]);
      await untilIdle(page, () => chooser.accept([path]));
      assert.equal(await text(page, Control.fileLine), 'PRESET.TQP');
      assert.match(await text(page, Control.status), /^Size: 0x3A words\n[A-Z][a-z]+day, /);
      assert.equal(await page.$eval(Control.destination, (field) => field.value), '0x70000');
      assert.deepEqual(await page.$$eval('#loader-facts dt, #loader-facts dd', (cells) => cells.map((c) => c.textContent)),
                       ['Kind', 'Preset', 'Size', '0x3A words', 'Proposed address', '0x70000',
                        'Memory type', '- Flash -']);

      const [cancelled] = await Promise.all([page.waitForFileChooser(), page.click(Control.browse)]);
      await cancelled.cancel();
      await new Promise((resolve) => setTimeout(resolve, 200));
      assert.equal(await text(page, Control.fileLine), 'PRESET.TQP');

      await untilIdle(page, () => page.evaluate(() => {
        const dropped = new DataTransfer();
        dropped.items.add(new File([new Uint8Array(1000)], 'DROPPED.BIN',
                                   { lastModified: Date.UTC(2024, 1, 29, 12) }));
        const loader = document.getElementById('loader-drop');
        loader.dispatchEvent(new DragEvent('dragover', { dataTransfer: dropped, cancelable: true }));
        loader.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, cancelable: true }));
      }));
      assert.equal(await text(page, Control.fileLine), 'DROPPED.BIN');
      assert.equal(await text(page, Control.status), 'Size: 0x1F4 words\nThursday, February 29, 2024');
    },
  },
  {
    name: 'the editor\'s preset goes to 0x70000 through the window\'s Update, and the page is told how it ended',
    async run({ page, origin }) {
      await openLoader(page, origin);
      const write = (bytes) => page.evaluate((preset) => new Promise((resolve) => {
        document.addEventListener('tonquill:write-preset-done', (event) => resolve(event.detail),
                                  { once: true });
        document.dispatchEvent(new CustomEvent('tonquill:write-preset', {
          detail: { name: 'MY SOUND.TQP', bytes: new Uint8Array(preset) },
        }));
      }), [...bytes]);
      await page.evaluate(() => { window.statusLog = []; });
      const done = await write(presetBytes());
      assert.equal(done.ok, true);
      assert.match(done.resultText, /^0x3A words written into memory in .* \(erased in .*\)$/);
      assert.equal(await text(page, Control.fileLine), 'MY SOUND.TQP');
      assert.equal(await page.$eval(Control.destination, (field) => field.value), '0x70000');
      assert.ok((await page.evaluate(() => window.statusLog))
        .includes('downloading into memory ...  (0x0007003A)   '));

      // A preset the board refuses to take ends the same way, not ok.
      await openLoader(page, origin, '?sim&faults=nack-every');
      const refused = await write(presetBytes());
      assert.equal(refused.ok, false);
      assert.ok(refused.resultText.endsWith(FailureOnNacks), refused.resultText);
    },
  },
  {
    name: 'About shows the packet size and the identity query; a size outside 2..256 is refused with the box\'s message; Escape closes it',
    async run({ page, origin }) {
      await openLoader(page, origin);
      assert.equal(await text(page, Control.about), 'About Tonquill Loader ...');
      await page.click(Control.about);
      await page.waitForSelector('#loader-about-box[open]');
      assert.equal(await text(page, '#loader-about-caption'), 'About Quendal Q4 Upload');
      assert.equal(await page.$eval('#loader-packet-size', (field) => field.value), '128');
      await page.click('#loader-identity-query');
      await page.waitForFunction(() => document.getElementById('loader-identity').textContent !== '');
      assert.match(await text(page, '#loader-identity'), /^Tonquill Q6S/);

      await page.$eval('#loader-packet-size', (field) => { field.value = '300'; });
      await page.click('#loader-about-ok');
      assert.match(await text(page, '#loader-packet-size-error'), /256/);
      await page.waitForSelector('#loader-about-box[open]');
      await page.$eval('#loader-packet-size', (field) => { field.value = '64'; });
      await page.click('#loader-about-ok');
      await page.waitForFunction(() => !document.getElementById('loader-about-box'));
      await page.click(Control.about);
      await page.waitForSelector('#loader-about-box[open]');
      assert.equal(await page.$eval('#loader-packet-size', (field) => field.value), '64');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.getElementById('loader-about-box'));
    },
  },
  {
    name: 'every control of the loader is reached by Tab, named, and shows its focus; Enter on Update asks for a file',
    async run({ page, origin }) {
      await openLoader(page, origin);
      await page.focus('#tab-loader');
      const reached = [];
      for (let step = 0; step < 20; step += 1) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => {
          const focused = document.activeElement;
          const labelledBy = focused.getAttribute('aria-labelledby');
          const name = focused.getAttribute('aria-label') ??
            (labelledBy ? document.getElementById(labelledBy).textContent
                        : (focused.labels?.[0]?.textContent ?? focused.textContent));
          const outline = getComputedStyle(focused).outlineStyle;
          return { id: focused.id, name: name.trim(), outline };
        }));
      }
      const ids = reached.map((control) => control.id);
      for (const selector of [Control.midiRadio, Control.midiOut, Control.midiIn, Control.refresh,
                              Control.browse, Control.destination, Control.update,
                              Control.reboot, Control.about]) {
        assert.ok(ids.includes(selector.slice(1)), `${selector} is reached: ${ids.join(' ')}`);
      }
      for (const control of reached.filter((c) => c.id.startsWith('loader-'))) {
        assert.notEqual(control.name, '', `${control.id} has a name`);
        assert.notEqual(control.outline, 'none', `${control.id} shows its focus`);
      }
      const named = Object.fromEntries(reached.map((c) => [c.id, c.name]));
      assert.equal(named['loader-midi-out'], 'MIDI output');
      assert.equal(named['loader-destination'], 'Destination Address:');

      await page.focus(Control.destination);
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyA');
      await page.keyboard.up('Control');
      await page.keyboard.type('0x80000');
      await page.focus(Control.update);
      const boxes = await untilIdle(page, () => page.keyboard.press('Enter'), () => 'OK');
      assert.deepEqual(boxes.map((box) => box.text), ['Please, choose first a file !']);
    },
  },
];
