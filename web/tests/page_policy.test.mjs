// The Content-Security-Policy of both pages holds the whole flow: no `securitypolicyviolation`
// while the page starts, the editor's values are changed and a preset loaded, saved and written
// to the simulated board through the loader; the served page from its site, the one-file page
// from the disk.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { dropPreset, pressKeys, WorkedExample, writeToBoard } from './editor_helpers.mjs';
import { openPage } from './page_helpers.mjs';

// Every violation from the first script on: its directive and what was blocked.
const recordViolations = () => {
  window.policyViolations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.policyViolations.push(`${event.effectiveDirective}: ${event.blockedURI}`);
  });
};

async function editAndWrite(page) {
  await page.click('#tab-editor');
  await page.focus('#GeneralOutputLevel');
  await pressKeys(page, 'ArrowUp', 3);
  await page.click('#CheckReverbType');
  await page.select('#MIDIInputRoute', 'to both');
  await dropPreset(page, 'example.TQP', WorkedExample);
  const downloads = mkdtempSync(join(tmpdir(), 'tonquill-policy-'));
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#ButtonSavePreset');
    assert.match(await writeToBoard(page, 'example'), /words written into memory/);
  } finally {
    rmSync(downloads, { recursive: true, force: true });
  }
}

const flow = (name, address) => ({
  name: `${name}: no Content-Security-Policy violation from start to a preset on the board`,
  async run({ page, origin, site }) {
    await page.evaluateOnNewDocument(recordViolations);
    const { errors } = await openPage(page, ...address(origin, site));
    await editAndWrite(page);
    assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
    assert.deepEqual(errors, []);
  },
});

export default [
  flow('the served page', (origin) => [origin, '?sim']),
  flow('the one-file page', (origin, site) => [pathToFileURL(site).href, 'tonquill-tool.html?sim']),
];
