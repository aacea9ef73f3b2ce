// Runs browser test files inside the test VM (scripts/vm-test.sh), where the page meets the
// kernel's ALSA sequencer and USB serial driver through Chromium's own Web MIDI and Web Serial:
// the host's web build is served on the origin the VM's serial policy names, in one Chromium
// for all the files given.
//
//     node web/tests/vm/run_in_vm.mjs TEST_FILE...
//
// VM_WEB_SITE and VM_WEB_ORIGIN come from the VM's guest script. Without them (outside the VM,
// or no web build on the host) the tests are skipped: exit status 77, the reason said.

import { existsSync } from 'node:fs';

const Skipped = 77;
// Chromium under plain emulation: its start and the page's waits take some five times as long.
const Slowness = 5;

const site = process.env.VM_WEB_SITE;
const origin = process.env.VM_WEB_ORIGIN;
const testFiles = process.argv.slice(2);
if (testFiles.length === 0) {
  console.error('usage: node run_in_vm.mjs TEST_FILE...');
  process.exit(2);
}
if (!site || !origin) {
  console.log('skipped: no web build reached the VM (build the web preset into build/web, or ' +
              'name its folder in VM_WEB_DIR, and run scripts/vm-test.sh)');
  process.exit(Skipped);
}
if (!existsSync('/dev/snd/seq')) {
  console.log('skipped: no ALSA sequencer here; these tests run in the test VM');
  process.exit(Skipped);
}
// The site loaded once before the tests, on the simulated board alone. Under emulation the
// browser's first page is slow enough (its renderer's code read in over the shared filesystem,
// the module compiled, seconds of drawing) that the page's own work could hold the window's
// first identity wait (400 ms) past its end although the board answered in time.
async function warmUp(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(30000 * Slowness);
  await page.goto(`${origin}/?sim`);
  await page.waitForFunction(() => document.getElementById('loader-board')?.textContent);
  await page.close();
}

// Loaded only now: a skipped test needs neither puppeteer-core nor the tests' other modules.
const { runTests } = await import('../run.mjs');
const port = Number(new URL(origin).port);
const failed = await runTests(site, testFiles, { port, slowness: Slowness, prepare: warmUp });
process.exit(failed === 0 ? 0 : 1);
