// The page's serial ports through Web Serial (stand-ins with a small board behind one of them):
// the ports granted before, named by their USB ids, then the simulated board; the chooser's
// port added; the line settings of each opening, the speed change; replies that come in pieces;
// a device that leaves during a transfer.

import assert from 'node:assert/strict';
import { BoardIdentityLines, boardSession, deviceLines, openWithStandIns, serialSelector }
  from './device_standins.mjs';

const Serial = {
  ports: [{}, { usbVendorId: 0x0403, usbProductId: 0x6001 }],
  board: 1,
  chooser: { usbVendorId: 0x10c4, usbProductId: 0xea60 },
};
const LineSettings = { dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none' };
const serialLines = async (page) => (await deviceLines(page)).filter((line) => line.startsWith('serial'));

export default [
  {
    name: 'the serial list holds the ports granted before, by their USB ids, then the simulated ' +
          'board; "Add serial port…" adds the chooser\'s port',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { serial: Serial });
      assert.deepEqual(await serialLines(page), [
        'serial COM1 Serial port 1', 'serial COM2 USB serial 0403:6001',
        'serial COM3 Simulated board']);
      await page.click('#add-serial-port');
      await page.waitForFunction(() => window.tonquillDevices.serialPorts.length === 3);
      assert.deepEqual(await serialLines(page), [
        'serial COM1 Serial port 1', 'serial COM2 USB serial 0403:6001',
        'serial COM3 USB serial 10c4:ea60', 'serial COM4 Simulated board']);
    },
  },
  {
    name: 'serial: opened at 38400 baud 8N1 without flow control, DTR and RTS off, 115200 after ' +
          'the speed change; replies in pieces; packets whole',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { serial: Serial });
      assert.deepEqual(await boardSession(page, serialSelector(2), 2, true),
                       ['COM2', ...BoardIdentityLines, 'COM2', ...BoardIdentityLines, 'ACK', 'ACK',
                        'closed']);
      assert.deepEqual(await page.evaluate(() => window.standIns.serialOpens),
                       [{ baudRate: 38400, ...LineSettings }, { baudRate: 115200, ...LineSettings }]);
      assert.deepEqual(await page.evaluate(() => window.standIns.signals),
                       [{ dataTerminalReady: false, requestToSend: false },
                        { dataTerminalReady: false, requestToSend: false }]);
      const sent = await page.evaluate(() => window.standIns.sent);
      assert.deepEqual(sent.map((bytes) => bytes.length), [6, 6, 782, 782]);
    },
  },
  {
    name: 'after a line error the reading goes on in the port\'s new stream',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { serial: Serial, lineErrorAtPacket: 2 });
      assert.deepEqual(await boardSession(page, serialSelector(2), 3),
                       ['COM2', ...BoardIdentityLines, 'ACK', 'ACK', 'ACK', 'closed']);
    },
  },
  {
    name: 'a serial device that leaves during a transfer: the timeout text, the link closed, ' +
          'the port gone from the list',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { serial: Serial, unplugAtPacket: 2 });
      assert.deepEqual(await boardSession(page, serialSelector(2), 4),
                       ['COM2', ...BoardIdentityLines, 'ACK', '! Timeout encountered !', 'closed']);
      await page.waitForFunction(() => window.tonquillDevices.serialPorts.length === 1);
      assert.deepEqual(await serialLines(page),
                       ['serial COM1 Serial port 1', 'serial COM2 Simulated board']);
    },
  },
  {
    name: 'the simulated board answers through the page\'s serial list after the browser\'s ports',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { serial: Serial });
      assert.deepEqual(await boardSession(page, serialSelector(3)),
                       ['COM3', ...BoardIdentityLines, 'closed']);
    },
  },
];
