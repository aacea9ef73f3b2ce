// The preset library in the page: presets imported, kept from the editor, renamed, deleted and
// put back, exported (as the files themselves, several in a zip archive that Info-ZIP's unzip
// checks), opened in the editor and written to the simulated board; kept over a reload; files
// the editor's reader does not take are refused by name; axe finds nothing, empty or full, and
// the view reflows at 360 px.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { expectNoAxeViolations } from './accessibility.mjs';
import {
  WorkedExample, downloaded, knobState, pressKeys, setWorkedExample, withFolder,
} from './editor_helpers.mjs';
import { openPage } from './page_helpers.mjs';

// Presets as files hold them, kept byte for byte: the worked example, records without the
// header, and a file with a byte behind its end record.
const Presets = {
  'warm.TQP': WorkedExample,
  'bright.tqp': Buffer.from('31F65000FFFFEEEE', 'hex'),
  'pad.TQP': Buffer.concat([WorkedExample, Buffer.from([0x1A])]),
};

function writeFiles(folder, files) {
  return Object.entries(files).map(([name, bytes]) => {
    writeFileSync(join(folder, name), bytes);
    return join(folder, name);
  });
}

// The page with an empty library (unless `keep`), its Library tab shown once its presets are.
async function openLibrary(page, origin, { query = '', keep = false } = {}) {
  if (!keep) {
    const session = await page.createCDPSession();
    await session.send('Storage.clearDataForOrigin', { origin, storageTypes: 'indexeddb' });
    await session.detach();
  }
  const opened = await openPage(page, origin, query);
  await page.waitForSelector('#library-list:not([aria-busy])');
  await page.click('#tab-library');
  return opened;
}

const statusOf = (page) => page.$eval('#library-status', (status) => status.textContent);
const namesOf = (page) => page.$$eval('#library-list .library-name', (names) =>
  names.map((name) => name.textContent));

// A preset's row's button (or selection box) by its action.
async function rowControl(page, name, action) {
  const control = await page.evaluateHandle((shown, wanted) => {
    const row = [...document.querySelectorAll('#library-list li')]
      .find((li) => li.querySelector('.library-name').textContent === shown);
    return row?.querySelector(`[data-action="${wanted}"]`);
  }, name, action);
  assert.ok(control.asElement(), `no ${action} for ${name}`);
  return control;
}

async function importFiles(page, paths) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#library-import')]);
  assert.equal(chooser.isMultiple(), true);
  await chooser.accept(paths);
  await page.waitForFunction(() => document.getElementById('library-status').textContent);
}

// An archive's files by name, once unzip has checked every CRC.
function unzipped(archive) {
  execFileSync('unzip', ['-tqq', archive]);
  const names = execFileSync('unzip', ['-Z1', archive], { encoding: 'utf8' }).trim().split('\n');
  return Object.fromEntries(names.map((name) => [name, execFileSync('unzip', ['-p', archive, name])]));
}

async function keep(page, name) {
  await page.$eval('#library-status', (status) => { status.textContent = ''; });
  await page.$eval('#library-keep-name', (box) => { box.value = ''; });
  await page.type('#library-keep-name', name);
  await page.click('#library-keep');
  await page.waitForFunction(() => document.getElementById('library-status').textContent);
}

export default [
  {
    name: 'three files imported at once, one renamed, exported as a zip: the same bytes, the new name',
    async run({ page, origin }) {
      await withFolder(async (folder) => {
        const { errors } = await openLibrary(page, origin);
        await importFiles(page, writeFiles(folder, Presets));
        assert.equal(await statusOf(page), 'Imported: warm, bright, pad.');
        assert.deepEqual(await namesOf(page), ['bright', 'pad', 'warm']);

        // Escape leaves the name as it was.
        await (await rowControl(page, 'bright', 'rename')).click();
        await page.keyboard.type('dull');
        await page.keyboard.press('Escape');
        assert.equal(await page.$('.library-rename'), null);
        assert.deepEqual(await namesOf(page), ['bright', 'pad', 'warm']);

        await (await rowControl(page, 'pad', 'rename')).click();
        const box = '#library-list .library-rename input';
        assert.equal(await page.$eval(box, (field) => field.value), 'pad');
        // A name another preset has, in any case, and an empty one are refused.
        await page.type(box, 'WARM');
        await page.keyboard.press('Enter');
        assert.equal(await statusOf(page), '"WARM" is in the library already: give another name.');
        await page.$eval(box, (field) => { field.value = '   '; });
        await page.keyboard.press('Enter');
        assert.equal(await statusOf(page), 'A preset needs a name.');
        await page.$eval(box, (field) => { field.value = '  soft   pad: night  '; });
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => !document.querySelector('.library-rename'));
        assert.equal(await statusOf(page), 'Renamed "pad" to "soft pad: night".');
        assert.deepEqual(await namesOf(page), ['bright', 'soft pad: night', 'warm']);
        // The focus stays where it was.
        assert.equal(await page.evaluate(() => document.activeElement.dataset.action), 'rename');

        const archive = await downloaded(page, folder, '#library-export-all');
        assert.equal(archive.name, 'presets.zip');
        assert.deepEqual(unzipped(join(folder, archive.name)), {
          'bright.TQP': Presets['bright.tqp'],
          'soft pad_ night.TQP': Presets['pad.TQP'],
          'warm.TQP': Presets['warm.TQP'],
        });

        // One selected preset leaves as its file.
        await (await rowControl(page, 'soft pad: night', 'select')).click();
        assert.deepEqual(await downloaded(page, folder, '#library-export-selected'),
                         { name: 'soft pad_ night.TQP', bytes: Presets['pad.TQP'] });
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: 'files the editor\'s reader takes no record from, or the browser cannot read, are refused by name, also when dropped; names stay unique',
    async run({ page, origin }) {
      const { errors } = await openLibrary(page, origin);
      const drop = (files) => page.evaluate((given) => {
        const transfer = new DataTransfer();
        for (const [name, bytes] of given) transfer.items.add(new File([new Uint8Array(bytes)], name));
        const zone = document.getElementById('library-drop');
        zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, files.map(([name, bytes]) => [name, [...bytes]]));
      await drop([['warm.TQP', WorkedExample], ['broken.TQP', Buffer.from('not a preset')],
                  ['empty.TQP', Buffer.alloc(0)], ['short.TQP', Buffer.from([0xB9, 0xF6, 0x01])]]);
      await page.waitForFunction(() => document.getElementById('library-status').textContent);
      assert.equal(await statusOf(page),
                   'Imported: warm. Not imported, not preset files: broken.TQP, empty.TQP, short.TQP.');
      assert.deepEqual(await namesOf(page), ['warm']);

      await page.$eval('#library-status', (status) => { status.textContent = ''; });
      await drop([['Warm.tqp', WorkedExample], ['warm.TQP', WorkedExample], ['.TQP', WorkedExample]]);
      await page.waitForFunction(() => document.getElementById('library-status').textContent);
      assert.deepEqual(await namesOf(page), ['preset', 'warm', 'Warm (2)', 'warm (3)']);

      // A folder is picked as a file, but reading it fails.
      await withFolder(async (folder) => {
        await page.$eval('#library-status', (status) => { status.textContent = ''; });
        await importFiles(page, [folder]);
        assert.equal(await statusOf(page),
                     `Not imported, the browser could not read them: ${basename(folder)}.`);
      });
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'the editor\'s preset kept under a name, with Save\'s bytes, opens in the editor again',
    async run({ page, origin }) {
      await withFolder(async (folder) => {
        const { errors } = await openLibrary(page, origin);
        await keep(page, ' ');
        assert.equal(await statusOf(page), 'Give the preset a name to keep it under.');

        await page.click('#tab-editor');
        await setWorkedExample(page);
        await page.click('#tab-library');
        await keep(page, 'example');
        assert.equal(await statusOf(page), 'Kept "example".');
        assert.equal(await page.$eval('#library-keep-name', (box) => box.value), '');
        await keep(page, 'Example');
        assert.equal(await statusOf(page), '"Example" is in the library already: give another name.');
        await (await rowControl(page, 'example', 'select')).click();
        assert.deepEqual(await downloaded(page, folder, '#library-export-selected'),
                         { name: 'example.TQP', bytes: WorkedExample });

        // The editor changed again, then the kept preset opened in it.
        await page.click('#tab-editor');
        await page.click('#CheckReverbType');
        await page.focus('#GeneralOutputLevel');
        await pressKeys(page, 'ArrowDown', 20);
        await page.select('#MIDIInputRoute', 'to Synthesizer');
        await page.click('#tab-library');
        await (await rowControl(page, 'example', 'open')).click();
        assert.equal(await statusOf(page), 'Opened "example" in the editor.');
        assert.equal(await page.$eval('#PresetFileName', (box) => box.value), 'example.TQP');
        assert.equal(await page.$eval('#editor-status', (status) => status.textContent), '');
        assert.equal(await page.$eval('#MIDIInputRoute', (list) => list.value), 'to both');
        assert.deepEqual(await knobState(page, 'GeneralOutputLevel'),
                         { now: 70, text: '0.56 dB', readout: '0.56 dB' });
        assert.deepEqual((await page.$$eval('.editor-include input:checked', (boxes) =>
          boxes.map((box) => box.id))).sort(),
        ['CheckGeneralOutputLevel', 'CheckMIDIInputRoute', 'CheckReverbType']);
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: 'a delete is undone from the status line; the library is the same after a reload',
    async run({ page, origin }) {
      await withFolder(async (folder) => {
        await openLibrary(page, origin);
        await importFiles(page, writeFiles(folder, Presets));
        await (await rowControl(page, 'bright', 'delete')).click();
        await page.waitForFunction(() => document.getElementById('library-status').textContent ===
                                         'Deleted "bright".');
        assert.deepEqual(await namesOf(page), ['pad', 'warm']);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'library-undo');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.getElementById('library-undo').hidden);
        assert.equal(await statusOf(page), 'Put back: bright.');
        assert.deepEqual(await namesOf(page), ['bright', 'pad', 'warm']);

        await (await rowControl(page, 'warm', 'delete')).click();
        await page.waitForFunction(() => !document.getElementById('library-undo').hidden);
        const keptTimes = await page.$$eval('#library-list time', (times) =>
          times.map((time) => time.dateTime));
        await page.reload();
        await page.waitForSelector('#library-list:not([aria-busy])');
        assert.deepEqual(await namesOf(page), ['bright', 'pad']);
        assert.deepEqual(await page.$$eval('#library-list time', (times) =>
          times.map((time) => time.dateTime)), keptTimes);
        await page.click('#tab-library');
        const archive = await downloaded(page, folder, '#library-export-all');
        assert.deepEqual(unzipped(join(folder, archive.name)),
                         { 'bright.TQP': Presets['bright.tqp'], 'pad.TQP': Presets['pad.TQP'] });
      });
    },
  },
  {
    name: 'the page open in a second tab shows what the first keeps and deletes',
    async run({ page, origin }) {
      await openLibrary(page, origin);
      const second = await page.browser().newPage();
      try {
        await openLibrary(second, origin, { keep: true });
        // The second tab is in the background, where no animation frame comes to poll on.
        await page.bringToFront();
        await keep(page, 'shared');
        await second.waitForFunction(() =>
          document.querySelector('#library-list .library-name')?.textContent === 'shared',
        { polling: 50 });
        await (await rowControl(page, 'shared', 'delete')).click();
        await second.waitForFunction(() => !document.getElementById('library-empty').hidden,
                                     { polling: 50 });
      } finally {
        await second.close();
      }
    },
  },
  {
    name: 'from the disk: the one-file page keeps its presets over a reload too',
    async run({ page, site }) {
      // The library of file:// addresses is not cleared: a name of this run's own.
      const name = `from the disk ${Date.now()}`;
      const { errors } = await openLibrary(page, pathToFileURL(site).href,
                                           { query: 'tonquill-tool.html', keep: true });
      await keep(page, name);
      assert.equal(await statusOf(page), `Kept "${name}".`);
      await page.reload();
      await page.waitForSelector('#library-list:not([aria-busy])');
      assert.ok((await namesOf(page)).includes(name));
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'Write to board hands a kept preset to the loader, which writes it to the simulated board',
    async run({ page, origin }) {
      await withFolder(async (folder) => {
        const { errors } = await openLibrary(page, origin, { query: '?sim' });
        await importFiles(page, writeFiles(folder, { 'warm.TQP': WorkedExample }));
        // A second write while the first runs does not hide how the first ended.
        const write = await rowControl(page, 'warm', 'write');
        await write.click();
        await write.click();
        await page.waitForFunction(() =>
          /words written/.test(document.getElementById('library-status').textContent));
        assert.match(await statusOf(page), /^0x3A words written into memory in .* \(erased in .*\)$/);
        assert.equal(await page.$eval('#loader-file', (line) => line.textContent), 'warm.TQP');
        // The editor tells only how its own writes ended.
        assert.equal(await page.$eval('#editor-write-result', (line) => line.textContent), '');
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: 'axe finds nothing in the library, empty and full, light and dark; at 360 px it reflows, texts 12 px and targets 24 px at least',
    async run({ page, origin }) {
      await withFolder(async (folder) => {
        await openLibrary(page, origin);
        await expectNoAxeViolations(page, 'the empty library', '#library');
        await importFiles(page, writeFiles(folder, {
          ...Presets, 'a pad with a name too long for one line of a narrow screen.TQP': WorkedExample,
        }));
        await (await rowControl(page, 'warm', 'delete')).click();
        await page.waitForFunction(() => !document.getElementById('library-undo').hidden);
        await (await rowControl(page, 'pad', 'rename')).click();
        await expectNoAxeViolations(page, 'the library with presets, a rename open', '#library');
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
        await expectNoAxeViolations(page, 'the library in dark colours', '#library');

        await page.setViewport({ width: 360, height: 640 });
        const measured = await page.evaluate(() => {
          const section = document.getElementById('library');
          const small = [];
          for (const shown of section.querySelectorAll('*')) {
            const box = shown.getBoundingClientRect();
            if (box.width === 0) continue;
            if (shown.matches('button, input') && (box.width < 24 || box.height < 24)) {
              small.push(`${shown.outerHTML.slice(0, 60)} ${box.width}x${box.height}`);
            }
            if (shown.childNodes[0]?.nodeType === Node.TEXT_NODE &&
                parseFloat(getComputedStyle(shown).fontSize) < 12) {
              small.push(`${shown.outerHTML.slice(0, 60)} text`);
            }
          }
          return { small, width: document.documentElement.scrollWidth };
        });
        assert.deepEqual(measured, { small: [], width: 360 });
      });
    },
  },
];
