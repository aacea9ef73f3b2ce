// What the browser tests do with the page.

// What the page shows once the module runs; `page` has not been navigated yet.
export async function openPage(page, origin) {
  const requested = [];
  const errors = [];
  page.on('request', (request) => requested.push(request.url()));
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  await page.goto(`${origin}/`);
  await page.waitForSelector('#identify:not([disabled])');
  return { requested, errors };
}

// Clicks the identity button and waits for the reply shown; the time it took, in ms.
export async function askForIdentity(page) {
  return page.evaluate(async () => {
    const reply = document.getElementById('reply');
    const start = performance.now();
    const shown = new Promise((resolve) => {
      new MutationObserver((changes, observer) => {
        if (reply.textContent !== '') {
          observer.disconnect();
          resolve();
        }
      }).observe(reply, { childList: true, characterData: true, subtree: true });
    });
    document.getElementById('identify').click();
    await shown;
    return performance.now() - start;
  });
}

export const BoardReply = 'Tonquill Sim USB MIDI\n' +
  'Code= 0x87 - Device= 0x05 - Model= 0x07\nFirmware version= 1.05 (0x312E3035)';
