// What the page says of the browser's devices in #support-notice: a refused MIDI permission,
// a browser without Web MIDI or Web Serial; and `?sim`, which asks the browser for nothing.

import assert from 'node:assert/strict';
import { BoardIdentityLines, boardSession, deviceLines, installStandIns, midiSelector,
         openWithStandIns }
  from './device_standins.mjs';

const Midi = { outputs: ['Board USB MIDI'], inputs: ['Board USB MIDI'], board: 'Board USB MIDI' };
const SimulatedOnly = ['out Simulated board', 'in Simulated board', 'serial COM1 Simulated board'];
// What the notice says, its button left out.
const notice = (page) => page.$$eval('#support-notice p', (lines) => lines.map((line) => line.textContent).join(' '));

export default [
  ...['NotAllowedError', 'SecurityError'].map((refusal) => ({
    name: `a refused MIDI permission (${refusal}) is said in plain words, with how to allow it`,
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { midi: { ...Midi, refuse: refusal }, serial: { ports: [] } });
      const said = await notice(page);
      assert.match(said, /may not use your MIDI devices: the permission was refused/);
      assert.match(said, /MIDI permission in the site settings/);
      assert.deepEqual(await deviceLines(page), SimulatedOnly);
    },
  })),
  {
    name: 'a browser without Web MIDI and Web Serial says what works there and which browsers ' +
          'reach a board; the simulated board answers',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { without: ['midi', 'serial'] });
      const said = await notice(page);
      assert.match(said, /offers no Web MIDI and no Web Serial/);
      assert.match(said, /preset editor and the simulated board work here/);
      assert.match(said, /Chrome, Edge or Opera\) on Windows, macOS, Linux or ChromeOS/);
      assert.match(said, /permission to exchange system exclusive messages/);
      assert.equal(await page.$('#add-serial-port'), null);
      assert.deepEqual(await deviceLines(page), SimulatedOnly);
      assert.deepEqual(await boardSession(page, midiSelector(0, 0)),
                       ['Simulated board', ...BoardIdentityLines, 'closed']);
    },
  },
  {
    name: 'a browser without Web Serial only says so of Web Serial',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { midi: Midi, without: ['serial'] });
      const said = await notice(page);
      assert.match(said, /offers no Web Serial, so it cannot reach a board on a cable through Web Serial/);
      assert.deepEqual(await deviceLines(page), ['out Board USB MIDI', 'out Simulated board',
                                                 'in Board USB MIDI', 'in Simulated board',
                                                 'serial COM1 Simulated board']);
    },
  },
  {
    name: 'while the browser\'s MIDI question waits for the user the page says so; the loader ' +
          'starts once it is answered',
    async run({ page, origin }) {
      await page.evaluateOnNewDocument(installStandIns, { midi: { ...Midi, answerAfterMs: 1500 } });
      await page.goto(`${origin}/`);
      await page.waitForFunction(() => document.querySelector('#support-notice p')?.textContent
        .includes('asks whether this page may use your MIDI devices'));
      assert.equal(await page.$eval('#version', (e) => e.textContent), '', 'not started yet');
      await page.waitForFunction(() => document.getElementById('version').textContent !== '');
      assert.equal(await notice(page), '');
    },
  },
  {
    name: '?sim asks the browser for no devices: the lists hold the simulated board alone',
    async run({ page, origin }) {
      await openWithStandIns(page, origin, { midi: Midi, serial: { ports: [{}] } }, '?sim');
      assert.equal(await page.evaluate(() => window.standIns.midiOptions), undefined);
      assert.equal(await notice(page), '');
      assert.deepEqual(await deviceLines(page), SimulatedOnly);
    },
  },
];
