// The loader's Reboot button in the page, beside `tonquill reboot --sim` on the same board (the
// page's board words given to the console as --sim-board): the window shows the board as the
// console describes it; the click itself shows nothing, neither a box nor a status text, and
// leaves the board's description as it was (the console's "Reboot request sent." is its own).
// That the request went out shows in the board: it restarts, silent meanwhile, so that a
// Refresh finds no board until its restart is over, and the board again after it.

import assert from 'node:assert/strict';
import {
  boardQuery, Control, openLoader, runTonquill, text, tonquillProgram, untilIdle,
} from './loader_helpers.mjs';

const program = tonquillProgram();

// Silent this long after the request: long enough for a whole detection to fall into it.
const RestartMs = 3000;
const BoardWords = `device=24,version=2.01,restart-ms=${RestartMs},link=usb`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export default [
  {
    name: `Reboot in the page shows what tonquill reboot --sim --sim-board ${BoardWords} shows of the window, and the board restarts`,
    async run({ page, origin }) {
      const consoleShown = program === null ? null
        : runTonquill(['reboot', '--sim', '--sim-board', BoardWords]);
      const { errors } = await openLoader(page, origin, boardQuery(BoardWords));
      const description = await text(page, Control.boardInfo);
      assert.equal(description, 'Tonquill Q6S\nFirmware version= 2.01 (0x322E3031)');

      await page.evaluate(() => { window.shownLog = []; });
      const boxes = await untilIdle(page, () => page.click(Control.reboot));
      assert.deepEqual(boxes, []);
      assert.deepEqual(await page.evaluate(() => window.shownLog), []);
      assert.equal(await text(page, Control.boardInfo), description);

      await untilIdle(page, () => page.click(Control.refresh));
      assert.equal(await text(page, Control.boardInfo), 'No board detected.');
      await sleep(RestartMs);
      await untilIdle(page, () => page.click(Control.refresh));
      assert.equal(await text(page, Control.boardInfo), description);
      assert.deepEqual(errors, []);

      if (consoleShown !== null) {
        const { stdout, stderr, code } = await consoleShown;
        assert.equal(code, 0, stderr);
        assert.equal(stdout, `${description}\nReboot request sent.\n`);
        assert.ok(stderr.includes('; reboot requested.'), stderr);
      }
    },
  },
];
