// What the browser tests do with the page as a whole.

// What the page shows once the module runs and the loader's window has looked for its board;
// `page` has not been navigated yet.
export async function openPage(page, origin, query = '') {
  const requested = [];
  const errors = [];
  page.on('request', (request) => requested.push(request.url()));
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => document.getElementById('loader-board')?.textContent);
  return { requested, errors };
}

export const BoardLine = 'Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)';
