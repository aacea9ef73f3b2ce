// The page's MIDI devices through Web MIDI (stand-ins with a small board behind them): the lists
// in the browser's order with the simulated board after them, the board found at start on
// inputs not open yet and once it is plugged in, system exclusive messages both ways, replies that share their event with other messages, a device that leaves during a
// transfer.

import assert from 'node:assert/strict';
import { BoardIdentityLines, boardSession, deviceLines, midiSelector, openWithStandIns }
  from './device_standins.mjs';

const Midi = {
  outputs: ['Midi Through Port-0', 'Keys 49', 'Board USB MIDI'],
  inputs: ['Midi Through Port-0', 'Board USB MIDI', 'Keys 49'],
  board: 'Board USB MIDI',
};
const BoardSelector = midiSelector(2, 1);
const DataPacketBytes = 782;

export default [
  {
    name: 'the MIDI lists hold the browser\'s devices in its order, then the simulated board; ' +
          'a device that leaves leaves them',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { midi: Midi });
      assert.deepEqual(await page.evaluate(() => window.standIns.midiOptions), { sysex: true });
      const lists = (lines) => lines.filter((line) => !line.startsWith('serial'));
      assert.deepEqual(lists(await deviceLines(page)), [
        'out Midi Through Port-0', 'out Keys 49', 'out Board USB MIDI', 'out Simulated board',
        'in Midi Through Port-0', 'in Board USB MIDI', 'in Keys 49', 'in Simulated board']);
      await page.evaluate(() => window.standIns.unplugMidi('Keys 49'));
      assert.deepEqual(lists(await deviceLines(page)), [
        'out Midi Through Port-0', 'out Board USB MIDI', 'out Simulated board',
        'in Midi Through Port-0', 'in Board USB MIDI', 'in Simulated board']);
    },
  },
  {
    name: 'the page\'s window finds the board at start, on inputs the browser opens only after ' +
          'the identity request has been sent',
    async run({ page, origin }) {
      const identityRequests = () => page.evaluate(() => window.standIns.identityRequests);
      await openWithStandIns(page, origin, { midi: Midi });
      assert.equal(await page.$eval('#loader-board', (info) => info.textContent),
                   'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)');
      // The opening of its ports is no new device: the window does not look again.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal(await identityRequests(), 1);
    },
  },
  {
    name: 'a board plugged in while the page is open: the window lists it and finds it, without ' +
          'a reload',
    async run({ page, origin }) {
      const through = ['Midi Through Port-0'];
      await openWithStandIns(page, origin, { midi: { ...Midi, outputs: through, inputs: through } });
      assert.equal(await page.$eval('#loader-midi-out', (list) => list.value), 'Simulated board');
      assert.equal(await page.$eval('#loader-sim-badge', (badge) => badge.hidden), false);
      await page.evaluate(() => window.standIns.plugMidi('Board USB MIDI'));
      await page.waitForFunction(() => document.getElementById('loader-midi-out').value === 'Board USB MIDI');
      await page.waitForFunction(() => window.standIns.sentTo.includes('Board USB MIDI'));
      assert.equal(await page.$eval('#loader-board', (info) => info.textContent),
                   'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)');
      assert.equal(await page.$eval('#loader-midi-in', (list) => list.value), 'Board USB MIDI');
      // A real board carries no badge.
      assert.equal(await page.$eval('#loader-sim-badge', (badge) => badge.hidden), true);
    },
  },
  ...['whole', 'merged'].map((delivery) => ({
    name: `system exclusive both ways over Web MIDI, replies ${delivery === 'whole'
      ? 'one to an event' : 'in one event with notes and active sensing'}`,
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { midi: { ...Midi, delivery } });
      assert.deepEqual(await boardSession(page, BoardSelector, 3),
                       ['Board USB MIDI', ...BoardIdentityLines, 'ACK', 'ACK', 'ACK', 'closed']);
      const sent = await page.evaluate(() => window.standIns.sent);
      assert.deepEqual(sent[0], [0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7]);
      assert.deepEqual(sent.slice(1).map((message) => message.length),
                       [DataPacketBytes, DataPacketBytes, DataPacketBytes], 'each packet in one send');
      assert.equal(sent[1].at(-1), 0xF7);
    },
  })),
  {
    name: 'a MIDI device that leaves during a transfer: the timeout text, the link closed, ' +
          'nothing sent after',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { midi: Midi, unplugAtPacket: 2 });
      assert.deepEqual(await boardSession(page, BoardSelector, 4),
                       ['Board USB MIDI', ...BoardIdentityLines, 'ACK', '! Timeout encountered !',
                        'closed']);
      // The window looks for a board elsewhere once the device has left.
      assert.equal(await page.evaluate(() => window.standIns.sentTo
        .filter((name) => name === 'Board USB MIDI').length), 3);
      assert.deepEqual(await boardSession(page, BoardSelector),
                       ['Fail to open device(s)!Might be already in use.', 'closed']);
    },
  },
  {
    name: 'the simulated board answers through the page\'s MIDI lists after the browser\'s devices',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { midi: Midi });
      assert.deepEqual(await boardSession(page, midiSelector(3, 3)),
                       ['Simulated board', ...BoardIdentityLines, 'closed']);
    },
  },
];
