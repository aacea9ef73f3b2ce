// The page's loader over Chromium's Web MIDI on the ALSA sequencer, with the simulated board on
// the far end: the cases that hold for the board's own USB MIDI ports and for a board behind a
// USB MIDI interface alike. `kind` names the board's devices: its `tonquill sim` options and
// the port names Chromium gives them.

import assert from 'node:assert/strict';
import { Control, fileOnDisk, firmwareImage, openLoader, text } from '../loader_helpers.mjs';
import { boardExchange, consoleUpload, startBoard } from './vm_board.mjs';
import { presetPath, update } from './vm_page.mjs';

const Description = 'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)';

// A bank that selects program 3 of bank 9 once it is written: its program table gives program
// 3 the entry that lies in bank 9.
function bankSelectingBank9Program3() {
  const bank = new Uint8Array(1024);
  const words = new DataView(bank.buffer);
  bank.set(Buffer.from('Bank'), 0);
  bank.set(Buffer.from('0033'), 146);
  words.setUint16(464, 16, true);
  words.setUint16(462 + 2 * 16, 0xFFFF, true);
  for (let i = 0; i < 128; i += 1) words.setUint16(498 + 2 * i, 401, true);
  words.setUint16(498 + 2 * 3, 400, true);
  words.setUint16(800, 9, true);
  words.setUint16(802, 0xFFFF, true);
  return bank;
}

// The page's Update of the file on a board of these options: its status texts and boxes, and
// what the board logged and was written.
async function pageUpload(page, origin, boardOptions, path) {
  const board = await startBoard(boardOptions);
  try {
    await openLoader(page, origin, '');
    const { status, boxes } = await update(page, path);
    return { status, boxes, board: await board.stop() };
  } finally {
    await board.stop();
  }
}

// An upload in the page sends the board what `tonquill upload` sends it for the same file over
// the same ports: the same exchange in the board's log, the same words written.
function uploadComparison(kind, what, makePath, { boardOptions = [], result, box }) {
  return {
    name: `${kind.name}: ${what} uploads from the page as tonquill upload sends it`,
    async run({ page, origin }) {
      const options = [...kind.boardOptions, ...boardOptions];
      const path = await makePath();
      const shown = await pageUpload(page, origin, options, path);
      const said = JSON.stringify({ status: shown.status, boxes: shown.boxes });
      assert.ok(shown.status.some((line) => result.test(line)), said);
      if (box) assert.ok(shown.boxes.some((shownBox) => shownBox.text === box), said);
      const consoleBoard = await consoleUpload(options, path);
      assert.deepEqual(boardExchange(shown.board.log), boardExchange(consoleBoard.log));
      assert.notEqual(shown.board.memory, '');
      assert.equal(shown.board.memory, consoleBoard.memory);
    },
  };
}

export function midiCases(kind) {
  return [
    {
      name: `${kind.name}: the page lists the board's ports and finds the board at start`,
      async run({ page, origin }) {
        const board = await startBoard(kind.boardOptions);
        try {
          const { errors } = await openLoader(page, origin, '');
          const listed = await page.$$eval(`${Control.midiOut} option`,
                                           (options) => options.map((option) => option.textContent));
          assert.equal(await text(page, Control.boardInfo), Description, listed.join(', '));
          assert.equal(await page.$eval(Control.midiOut, (list) => list.value), kind.port);
          assert.equal(await page.$eval(Control.midiIn, (list) => list.value), kind.port);
          assert.ok(listed.includes('Midi Through Port-0'), listed.join(', '));
          assert.equal(listed.at(-1), 'Simulated board');
          assert.deepEqual(errors, []);
        } finally {
          await board.stop();
        }
        const { log } = await board.stop();
        assert.ok(log.some((line) => line.startsWith('identity request -> code 0x87')), log.join('\n'));
      },
    },
    uploadComparison(kind, 'a preset', presetPath,
                     { result: /^0x3A words written into memory in / }),
    uploadComparison(kind, 'a bank with its selection',
                     async () => fileOnDisk('SELECT.TQB', bankSelectingBank9Program3()),
                     { result: /^0x200 words written into memory in / }),
    uploadComparison(kind, 'a firmware image, with the board\'s restart',
                     async () => fileOnDisk('FIRMWARE.BIN', firmwareImage('V1.06')),
                     { boardOptions: ['--device', '24'], result: /^0x200 words written into memory in /,
                       box: 'Firmware upgrade successful (1.05 -> 1.06)' }),
  ];
}
