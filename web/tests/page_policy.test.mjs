// The Content-Security-Policy of both pages holds the whole flow: no `securitypolicyviolation`
// while the page starts, the editor's values are changed and a preset loaded, saved and written
// to the simulated board through the loader; the served page from its site, the one-file page
// from the disk.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { pressKeys, WorkedExample } from './editor_helpers.mjs';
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
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'example.TQP'));
    document.getElementById('ReverbLevel').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...WorkedExample]);
  await page.waitForFunction(() => document.getElementById('PresetFileName').value === 'example.TQP');
  const downloads = mkdtempSync(join(tmpdir(), 'tonquill-policy-'));
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#ButtonSavePreset');
    await page.click('#ButtonWriteToBoard');
    await page.waitForFunction(() => document.getElementById('editor-write-result').textContent);
  } finally {
    rmSync(downloads, { recursive: true, force: true });
  }
  assert.match(await page.$eval('#editor-write-result', (line) => line.textContent),
               /words written into memory/);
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
