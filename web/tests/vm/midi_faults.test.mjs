// The page over Chromium's Web MIDI on the ALSA sequencer when things go wrong or change: a board
// that NACKs every packet, one that stops answering, the user's Escape during a transfer, the
// board's process killed mid-transfer, a board that starts while the page is open; the editor's
// Write to board on the same ports; and the MIDI permission refused.

import assert from 'node:assert/strict';
import { bankFile, Control, fileOnDisk, openLoader, text } from '../loader_helpers.mjs';
import { startBoard } from './vm_board.mjs';
import { presetPath, untilTransferring, update } from './vm_page.mjs';

const Port = 'Tonquill Sim USB';
const Description = 'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)';

const bigBankPath = () => fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000));

// The board on its own ports with these options, for the time of `act`; its log after.
async function withBoard(options, act) {
  const board = await startBoard(['--midi', ...options]);
  try {
    await act(board);
  } finally {
    await board.stop();
  }
  return board.stop();
}

const listedOutputs = (page) => page.$$eval(`${Control.midiOut} option`,
                                            (options) => options.map((option) => option.textContent));

export default [
  {
    name: 'a board that NACKs every packet ends the Update with the window\'s failure lines',
    async run({ page, origin }) {
      await withBoard(['--nack-every'], async () => {
        await openLoader(page, origin, '');
        const { status } = await update(page, await presetPath());
        assert.ok(status.at(-1).endsWith('! Error encountered during process ! ' +
                  '(@ [0x70000 - 0x70039[ )\nNACK received 21 consecutively !'), status.at(-1));
      });
    },
  },
  {
    name: 'a board that stops answering ends the Update with the timeout text',
    async run({ page, origin }) {
      await withBoard(['--silent-packet', '1'], async () => {
        await openLoader(page, origin, '');
        const { status } = await update(page, await presetPath());
        assert.ok(status.at(-1).includes('! Timeout encountered ! (@ [0x70000 - 0x70039[ )'),
                  status.at(-1));
      });
    },
  },
  {
    name: 'Escape during a transfer asks the abort question; OK ends it aborted, the board told ' +
          'no more',
    async run({ page, origin }) {
      const { log } = await withBoard([], async () => {
        await openLoader(page, origin, '');
        const { status, boxes } = await update(page, bigBankPath(), { answer: () => 'OK', during: async () => {
          await untilTransferring(page);
          await page.keyboard.press('Escape');
        } });
        assert.deepEqual(boxes.map((box) => box.text), ['Abort update process ?']);
        assert.match(status.at(-1), /^Update aborted by user: 0x[0-9A-F]+ of 0x25800 words written\n/);
      });
      const packets = log.filter((line) => line.startsWith('packet ')).length;
      assert.ok(packets > 3 && packets < 0x25800 / 128, `${packets} packets`);
    },
  },
  {
    name: 'the board\'s process killed mid-transfer: the timeout text, its ports leave the lists',
    async run({ page, origin }) {
      await withBoard([], async (board) => {
        await openLoader(page, origin, '');
        const { status } = await update(page, bigBankPath(), { during: async () => {
          await untilTransferring(page);
          board.kill();
        } });
        // The window's lists are built again after it, which shows the file's state.
        assert.ok(status.some((shown) => shown.includes('! Timeout encountered !')), status.join('\n'));
      });
      await page.waitForFunction((selector, port) => ![...document.querySelectorAll(`${selector} option`)]
        .some((option) => option.textContent === port), {}, Control.midiOut, Port);
      assert.ok(!(await listedOutputs(page)).includes(Port));
    },
  },
  {
    name: 'a board that starts while the page is open: the lists take its ports and the window ' +
          'finds it, without a reload',
    async run({ page, origin }) {
      await openLoader(page, origin, '');
      assert.ok(!(await listedOutputs(page)).includes(Port));
      await withBoard([], async (board) => {
        await page.waitForFunction((selector, port) => document.querySelector(selector).value === port,
                                   {}, Control.midiOut, Port);
        assert.equal(await page.$eval(Control.midiIn, (list) => list.value), Port);
        await page.waitForFunction(() => document.getElementById('loader').dataset.busy === 'false');
        assert.equal(await text(page, Control.boardInfo), Description);
        assert.match(board.output(), /identity request -> code 0x87/);
      });
    },
  },
  {
    name: 'the editor\'s Write to board writes its preset to 0x70000 over the board\'s ports',
    async run({ page, origin }) {
      const { log } = await withBoard([], async () => {
        await openLoader(page, origin, '');
        await page.click('#tab-editor');
        await page.waitForSelector('#ButtonWriteToBoard');
        await page.click('#ButtonWriteToBoard');
        await page.waitForFunction(() => document.getElementById('editor-write-result')?.textContent);
        assert.match(await text(page, '#editor-write-result'),
                     /^0x3A words written into memory in /);
      });
      assert.ok(log.some((line) => /^packet 1 at 0x00070000, \d+ words -> ACK$/.test(line)),
                log.join('\n'));
    },
  },
  {
    name: 'the MIDI permission refused: the plain text, the lists hold only the simulated board',
    async run({ page, origin }) {
      const context = await page.browser().createBrowserContext();
      try {
        await context.overridePermissions(origin, []);
        const refused = await context.newPage();
        await openLoader(refused, origin, '');
        const notice = await refused.$$eval('#support-notice p', (lines) => lines.map((l) => l.textContent).join(' '));
        assert.match(notice, /may not use your MIDI devices: the permission was refused/);
        assert.deepEqual(await listedOutputs(refused), ['Simulated board']);
      } finally {
        await context.close();
      }
    },
  },
];
