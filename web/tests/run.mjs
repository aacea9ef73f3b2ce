// Runs browser tests against the built site: serves it on 127.0.0.1 at a free port, starts the
// system's Chromium headless with a fresh profile, grants the page's origin Web MIDI (with
// system exclusive messages), and runs each test of the given files in a page of its own.
//
//     node web/tests/run.mjs SITE_DIR TEST_FILE...
//
// A test file exports its tests as an array of { name, run }, run being an async function of
// { page, origin, site, serve } that throws when the test fails (serve: the server below, for a
// test that needs one of its own; a test file cannot import this one while it runs it). Chromium is CHROMIUM, else the first
// of chromium and chromium-browser on PATH. Exits 1 when a test fails. The benchmarks start the
// same server and browser through serve() and launchChromium(), the test VM's runner
// (vm/run_in_vm.mjs) runs its files through runTests().

import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  console.error('puppeteer-core is missing: run `npm ci` in web/');
  process.exit(1);
}

const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// What a page's <meta> cannot say of its policy: no other site may frame it.
const FramePolicy = { 'Content-Security-Policy': "frame-ancestors 'none'" };

// The site's files as they are, and under /test/ those of the tests' own module, which the site
// does not ship (test-site/ beside it); nothing outside those folders. On a free port unless told
// one.
export function serve(site, port = 0) {
  const siteRoot = resolve(site);
  const testRoot = resolve(site, '..', 'test-site');
  const server = createServer(async (request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    let root = siteRoot;
    if (path.startsWith('/test/')) {
      root = testRoot;
      path = path.slice('/test'.length);
    }
    const file = resolve(root, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    try {
      assert.ok(file.startsWith(root + sep));
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': ContentTypes[extname(file)] ?? 'application/octet-stream',
                                ...FramePolicy });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((started) => {
    server.listen(port, '127.0.0.1', () => started(server));
  });
}

function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    for (const folder of (process.env.PATH ?? '').split(delimiter)) {
      const candidate = join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error('no Chromium found: install it, or name it in CHROMIUM');
}

// Chromium headless with a fresh profile, allowed Web MIDI on `origin`; close() ends it and
// removes the profile. Under emulation it takes a while to start: `timeout` ms at most.
export async function launchChromium(origin, timeout = 30000) {
  const profile = mkdtempSync(join(tmpdir(), 'tonquill-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args, timeout,
    protocolTimeout: Math.max(180000, timeout),
  });
  await browser.defaultBrowserContext().overridePermissions(origin, ['midi', 'midi-sysex']);
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// The tests of the files in one browser; the number that failed. `slowness` multiplies the
// browser's start time and each page's waits (puppeteer's default of 30 s); `prepare` runs once
// the browser is up, before the tests.
export async function runTests(site, testFiles,
                               { port = 0, slowness = 1, prepare = async () => {} } = {}) {
  const server = await serve(site, port);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const { browser, close } = await launchChromium(origin, 30000 * slowness);
  let failures = 0;
  try {
    await prepare(browser, origin);
    for (const testFile of testFiles) {
      const { default: tests } = await import(pathToFileURL(resolve(testFile)).href);
      for (const test of tests) {
        const page = await browser.newPage();
        page.setDefaultTimeout(30000 * slowness);
        try {
          await test.run({ page, origin, site, serve });
          console.log(`ok - ${test.name}`);
        } catch (error) {
          failures += 1;
          console.log(`not ok - ${test.name}\n${error.stack ?? error}`);
        } finally {
          await page.close();
        }
      }
    }
  } finally {
    await close();
    server.close();
  }
  return failures;
}

if (resolve(process.argv[1] ?? '') === fileURLToPath(import.meta.url)) {
  const [site, ...testFiles] = process.argv.slice(2);
  if (!site || testFiles.length === 0) {
    console.error('usage: node run.mjs SITE_DIR TEST_FILE...');
    process.exit(2);
  }
  process.exit((await runTests(site, testFiles)) === 0 ? 0 : 1);
}
