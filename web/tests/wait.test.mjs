// The page stays live while the loader's core waits: animation frames keep coming through the
// identity wait of a silent board, and Escape ends that wait at once with the abort question.

import assert from 'node:assert/strict';
import {
  Control, fileOnDisk, giveFile, openLoader, setDestination, untilIdle,
} from './loader_helpers.mjs';

const IdentityWaitMs = 400;

// Gives the window a file and clicks Update on a silent board; the time until its handler ended,
// and the boxes it showed.
async function updateOnSilentBoard(page, origin, duringWait = async () => {}, answer = () => null) {
  await openLoader(page, origin, '?sim&faults=no-identity');
  await giveFile(page, fileOnDisk('DATA.BIN', new Uint8Array(64)));
  await setDestination(page, '0x80000');
  await page.evaluate(() => { window.statusLog = []; });
  const start = Date.now();
  const ended = untilIdle(page, () => page.click(Control.update), answer);
  await duringWait();
  const boxes = await ended;
  return { took: Date.now() - start, boxes };
}

export default [
  {
    name: 'animation frames keep coming during the identity wait of a silent board',
    async run({ page, origin }) {
      const { took } = await updateOnSilentBoard(page, origin, async () => {
        await page.evaluate(() => {
          window.animationFrames = 0;
          const count = () => {
            window.animationFrames += 1;
            requestAnimationFrame(count);
          };
          requestAnimationFrame(count);
        });
      });
      const frames = await page.evaluate(() => window.animationFrames);
      assert.ok(took >= IdentityWaitMs - 10, `the wait took its ${IdentityWaitMs} ms: ${took}`);
      const perSecond = frames / (took / 1000);
      assert.ok(perSecond >= 20, `${frames} frames in ${took} ms`);
      assert.equal((await page.evaluate(() => window.statusLog)).at(-1),
                   'DATA.BIN\nBoard does not answer !\nCheck the communication link interface.');
    },
  },
  {
    name: 'Escape ends the identity wait of a silent board with the abort question',
    async run({ page, origin }) {
      const { boxes } = await updateOnSilentBoard(page, origin, async () => {
        await page.waitForFunction(() => window.statusLog.includes('Requesting Target IDs'));
        // The page's own times: the key, and the box it brought.
        await page.evaluate(() => {
          document.addEventListener('keydown', () => { window.escapeAt ??= performance.now(); },
                                    { capture: true });
          new MutationObserver(() => {
            if (document.querySelector('dialog.tq-box')) window.boxAt ??= performance.now();
          }).observe(document.body, { childList: true });
        });
        await page.keyboard.press('Escape');
      }, () => 'OK');
      const took = await page.evaluate(() => window.boxAt - window.escapeAt);
      assert.ok(took < IdentityWaitMs - 100, `the question ${took.toFixed(0)} ms after the Escape`);
      assert.deepEqual(boxes.map((box) => box.text), ['Abort update process ?']);
      assert.match((await page.evaluate(() => window.statusLog)).at(-1), /Update aborted by user/);
    },
  },
];
