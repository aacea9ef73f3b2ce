// The time of a page's Update on the page's own clock: from the click on the button to the last
// text its status box was given, and that text. Both web figure scripts time uploads so.

import { Control, untilIdle } from '../web/tests/loader_helpers.mjs';

// From now on the page notes its first click and each change of the status box.
export function noteUpdateTimes(page) {
  return page.evaluate((status) => {
    window.statusTimes = [];
    new MutationObserver(() => window.statusTimes.push(performance.now()))
      .observe(document.querySelector(status), { childList: true });
    window.clickedAt = undefined;
    document.addEventListener('click', () => { window.clickedAt ??= performance.now(); },
                              { capture: true });
  }, Control.status);
}

// Clicks Update, answers its boxes by `answer`, and says how long it took and what it ended on.
export async function timedUpdate(page, answer) {
  const boxes = await untilIdle(page, () => page.click(Control.update), answer);
  const { took, result } = await page.evaluate(() => ({
    took: window.statusTimes.at(-1) - window.clickedAt, result: window.statusLog.at(-1),
  }));
  return { took, result, boxes };
}
