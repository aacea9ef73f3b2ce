// The page over Chromium's Web Serial on the test VM's USB serial adapters (QEMU's FTDI chips
// under ftdi_sio), the ports granted by the VM's managed policy: the host's simulated board
// behind /dev/ttyUSB0, nothing behind /dev/ttyUSB1, and behind /dev/ttyUSB2 a board of firmware
// 1.99 that the host takes away when asked (scripts/vm-test.sh). The adapters all show the same
// USB ids, so the test tells them apart by what answers on each.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { bankFile, Control, fileOnDisk, runTonquill, text } from '../loader_helpers.mjs';
import {
  boardLogFromHere, controlLinesFromHere, openOnAdapter, Results,
} from './serial_adapters.mjs';
import { boardExchange } from './vm_board.mjs';
import { presetPath, untilTransferring, update } from './vm_page.mjs';

const Description = 'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)';
const ClosingDescription = 'Tonquill Q6S\nFirmware version= 1.99 (0x312E3939)';

export default [
  {
    name: 'Web Serial lists the adapters by their USB ids; the window identifies the board ' +
          'behind the chosen one',
    async run({ page, origin }) {
      const entry = await openOnAdapter(page, origin, '1.05');
      assert.match(entry, /^COM\d+ \(USB serial 0403:6001\)$/);
      assert.equal(await text(page, Control.boardInfo), Description);
    },
  },
  {
    name: 'an upload over Web Serial changes to 115200 baud as tonquill upload --serial does, ' +
          'with DTR and RTS off',
    async run({ page, origin }) {
      await openOnAdapter(page, origin, '1.05');
      const path = await presetPath();
      const pageLog = boardLogFromHere();
      const lines = controlLinesFromHere();
      const { status } = await update(page, path);
      assert.ok(status.includes('Swapping BaudRate to 115200 ...'), status.join('\n'));
      assert.match(status.at(-1), /^0x3A words written into memory in /);
      const shown = pageLog();
      // The board hears at the speed the adapter's termios on the host's side says.
      const swapped = shown.indexOf('baud swap request -> FC, now listening at 115200 baud');
      assert.ok(swapped >= 0, shown.join('\n'));
      assert.ok(shown.slice(swapped).some((line) => /^packet 1 at 0x00070000, .* -> ACK$/.test(line)),
                shown.join('\n'));
      assert.ok(!shown.some((line) => line.includes(' baud while listening at ')), shown.join('\n'));
      // Each opening (at 38400 baud, then at 115200) raises both lines, the tty's own doing;
      // the page lowers DTR and RTS right after, before it writes.
      const adapters = Object.values(lines());
      assert.equal(adapters.length, 1, 'one adapter was used');
      const [changes] = adapters;
      const raises = changes.flatMap((change, i) => (change[0] === true && change[1] === true ? [i] : []));
      assert.ok(raises.length >= 2, JSON.stringify(changes));
      for (const raise of raises) {
        assert.deepEqual(changes.slice(raise + 1, raise + 3), [[false, undefined], [undefined, false]],
                         JSON.stringify(changes));
      }

      const consoleLog = boardLogFromHere();
      const run = await runTonquill(['upload', path, '--serial', '/dev/ttyUSB0', '--yes']);
      assert.equal(run.code, 0, run.stdout + run.stderr);
      assert.deepEqual(boardExchange(shown), boardExchange(consoleLog()));
    },
  },
  {
    name: 'the adapter\'s far end closed mid-transfer: the timeout text, the port leaves the list',
    async run({ page, origin }) {
      await openOnAdapter(page, origin, '1.99');
      assert.equal(await text(page, Control.boardInfo), ClosingDescription);
      const adapters = () => page.$$eval(`${Control.serialList} option`, (options) =>
        options.filter((option) => option.value.endsWith('(USB serial 0403:6001)')).length);
      const before = await adapters();
      const bank = fileOnDisk('SOUNDS.TQB', bankFile(300 * 1024, 0x80000));
      const { status } = await update(page, bank, { during: async () => {
        await untilTransferring(page);
        writeFileSync(`${Results}/close-serial-board`, '');
      } });
      // The window's lists are built again after it, which shows the file's state.
      assert.ok(status.some((shown) => shown.includes('! Timeout encountered !')), status.join('\n'));
      await page.waitForFunction((selector, count) => [...document.querySelectorAll(`${selector} option`)]
        .filter((option) => option.value.endsWith('(USB serial 0403:6001)')).length === count,
      {}, Control.serialList, before - 1);
    },
  },
];
