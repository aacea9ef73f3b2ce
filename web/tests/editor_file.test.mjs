// The preset editor's files in the page: Save downloads the bytes tonquill writes for the same
// values, Load (the picker or a drop) reads a file into the controls, a file the browser cannot
// read or that gives no record says "Read Failed." and changes nothing, and Write to board hands
// the loader the preset's 116 bytes.

import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  WorkedExample, knobState, openEditor, pressKeys, save, setWorkedExample, tonquill,
  tonquillProgram, withFolder,
} from './editor_helpers.mjs';

async function chooseFile(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(),
                                       page.click('#ButtonLoadPreset')]);
  await chooser.accept([path]);
}

const statusOf = (page) => page.$eval('#editor-status', (status) => status.textContent);
const fileNameOf = (page) => page.$eval('#PresetFileName', (box) => box.value);

export default [
  {
    name: 'Save downloads the bytes tonquill writes for the same values and include flags',
    async run({ page, origin }) {
      const program = tonquillProgram();
      if (!program) {
        return;
      }
      await withFolder(async (folder) => {
        const { errors } = await openEditor(page, origin);
        await setWorkedExample(page);
        // And some more: an excluded number, an excluded knob, an included list.
        await page.$eval('#ReverbLevel', (box) => { box.value = ''; });
        await page.type('#ReverbLevel', '100');
        await page.focus('#EqHighFreq');
        await pressKeys(page, 'PageDown', 3);
        await page.select('#ChorusType', 'Flanger');
        await page.click('#CheckChorusType');
        await page.click('#PresetFileName');
        await page.type('#PresetFileName', 'mine');

        const saved = await save(page, folder);
        assert.equal(saved.name, 'mine.TQP');
        assert.equal(await fileNameOf(page), 'mine.TQP');
        const expected = join(folder, 'expected.TQP');
        tonquill(program, 'preset', 'write', expected, 'ReverbType=4', 'GeneralOutputLevel=70',
                 'MIDIInputRoute=3', 'ReverbLevel=100', 'EqHighFreq=97', 'ChorusType=5',
                 '--include', 'ReverbType,GeneralOutputLevel,MIDIInputRoute,ChorusType');
        assert.deepEqual(saved.bytes, readFileSync(expected));
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: 'Save without a name downloads preset.TQP; a name with a path keeps its last part',
    async run({ page, origin }) {
      await withFolder(async (folder) => {
        await openEditor(page, origin);
        const first = await save(page, folder);
        assert.equal(first.name, 'preset.TQP');
        assert.equal(first.bytes.length, 116);
        await page.$eval('#PresetFileName', (box) => { box.value = 'presets/warm.tqp'; });
        assert.equal((await save(page, folder)).name, 'warm.tqp');
      });
    },
  },
  {
    name: 'Load of a file tonquill wrote shows its values and include flags and its name',
    async run({ page, origin }) {
      const program = tonquillProgram();
      if (!program) {
        return;
      }
      await withFolder(async (folder) => {
        const file = join(folder, 'warm.tqp');
        tonquill(program, 'preset', 'write', file, 'EqLowGain=70', 'ReverbLevel=100',
                 'ChorusType=6', 'ReverbOnOff=0', '--include', 'EqLowGain,ReverbOnOff');
        const { errors } = await openEditor(page, origin);
        await page.click('#CheckReverbType');
        await chooseFile(page, file);
        await page.waitForFunction(() => document.getElementById('PresetFileName').value !== '');
        assert.equal(await fileNameOf(page), 'warm.tqp');
        assert.equal(await statusOf(page), '');
        assert.equal(await page.$eval('#ReverbLevel', (box) => box.value), '100');
        assert.equal(await page.$eval('#ChorusType', (list) => list.value), 'Short Delay');
        assert.equal(await page.$eval('#ReverbOnOff', (list) => list.value), 'Reverb Off');
        assert.deepEqual(await knobState(page, 'EqLowGain'),
                         { now: 70, text: '1.12 dB', readout: '1.12 dB' });
        // A knob the file sets shows its read-out afresh, also at the same position.
        assert.deepEqual(await knobState(page, 'GeneralOutputLevel'),
                         { now: 63, text: '-0.09 dB', readout: '-0.09 dB' });
        const included = await page.$$eval('.editor-include input:checked', (boxes) =>
          boxes.map((box) => box.id));
        assert.deepEqual(included.sort(), ['CheckEqLowGain', 'CheckReverbOnOff']);
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: 'a file dropped on the editor is loaded; one the browser cannot read, or without a record, says "Read Failed." and changes nothing',
    async run({ page, origin }) {
      await withFolder(async (folder) => {
        await openEditor(page, origin);
        await page.evaluate((bytes) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(bytes)], 'example.TQP'));
          document.getElementById('ReverbLevel').dispatchEvent(
            new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, [...WorkedExample]);
        await page.waitForFunction(() =>
          document.getElementById('PresetFileName').value === 'example.TQP');
        assert.equal(await page.$eval('#CheckMIDIInputRoute', (box) => box.checked), true);
        assert.equal((await knobState(page, 'GeneralOutputLevel')).now, 70);

        // A folder is picked as a file, but reading it fails; a file of three bytes holds no
        // whole record, one of text no record the reader takes: each says "Read Failed." and
        // leaves the editor as it was, the file name too.
        const short = join(folder, 'short.TQP');
        writeFileSync(short, Buffer.from([0xB9, 0xF6, 0x01]));
        const text = join(folder, 'text.TQP');
        writeFileSync(text, 'not a preset');
        await page.click('#CheckEqLowGain');
        for (const path of [folder, short, text]) {
          await page.$eval('#editor-status', (status) => { status.textContent = ''; });
          await chooseFile(page, path);
          await page.waitForFunction(() => document.getElementById('editor-status').textContent);
          assert.equal(await statusOf(page), 'Read Failed.', path);
          assert.equal(await fileNameOf(page), 'example.TQP', path);
          assert.equal(await page.$eval('#CheckEqLowGain', (box) => box.checked), true, path);
          assert.equal(await page.$eval('#CheckMIDIInputRoute', (box) => box.checked), true, path);
          assert.equal((await knobState(page, 'GeneralOutputLevel')).now, 70, path);
        }

        // Records without the header record are a preset all the same: EqLowGain = 80,
        // included, every other flag cleared.
        const headerless = join(folder, 'headerless.TQP');
        writeFileSync(headerless, Buffer.from('31F65000FFFFEEEE', 'hex'));
        await chooseFile(page, headerless);
        await page.waitForFunction(() =>
          document.getElementById('PresetFileName').value === 'headerless.TQP');
        assert.equal(await statusOf(page), '');
        assert.deepEqual(await page.$$eval('.editor-include input:checked', (b) => b.map((x) => x.id)),
                         ['CheckEqLowGain']);
        assert.equal((await knobState(page, 'EqLowGain')).now, 80);
      });
    },
  },
  {
    name: 'Write to board hands the loader the preset\'s 116 bytes and shows the result line of its own write',
    async run({ page, origin }) {
      await openEditor(page, origin);
      await page.evaluate(() => {
        document.addEventListener('tonquill:write-preset', (event) => {
          window.written = { name: event.detail.name, bytes: Array.from(event.detail.bytes),
                             typed: event.detail.bytes instanceof Uint8Array };
        });
      });
      await setWorkedExample(page);
      await page.$eval('#PresetFileName', (box) => { box.value = 'example'; });
      await page.click('#ButtonWriteToBoard');
      const written = await page.evaluate(() => window.written);
      assert.equal(written.name, 'example.TQP');
      assert.equal(written.typed, true);
      assert.deepEqual(Buffer.from(written.bytes), WorkedExample);

      const done = (from, resultText) => page.evaluate((asker, text) => document.dispatchEvent(
        new CustomEvent('tonquill:write-preset-done',
                        { detail: { ok: true, resultText: text, from: asker } })), from, resultText);
      await done('editor', 'Update OK.');
      // How another asker's write ended is not the editor's to tell.
      await done('library', 'Another end.');
      assert.equal(await page.$eval('#editor-write-result', (line) => line.textContent),
                   'Update OK.');
    },
  },
];
