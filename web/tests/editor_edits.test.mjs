// The preset editor's edits in the page: undo and redo by the toolbar and the keys (the file
// name box keeping its own), the A/B slots, the unsaved mark and the question before the page is
// left, and nothing for axe to find in the editor with its toolbar.

import assert from 'node:assert/strict';
import { expectNoAxeViolations } from './accessibility.mjs';
import { knobState, openEditor, pressKeys } from './editor_helpers.mjs';

// What the toolbar shows.
function toolbar(page) {
  return page.evaluate(() => ({
    undo: document.getElementById('editor-undo').getAttribute('aria-disabled') === 'false',
    redo: document.getElementById('editor-redo').getAttribute('aria-disabled') === 'false',
    slot: document.querySelector('.editor-slots [aria-pressed="true"]').textContent,
    copy: document.getElementById('editor-copy-slot').textContent,
    unsaved: document.getElementById('editor-unsaved').textContent,
  }));
}

const valueOf = (page, id) => page.$eval(`#${id}`, (control) => control.value);
const checked = (page, id) => page.$eval(`#${id}`, (box) => box.checked);

// Waits out the time within which changes of one control run into one step.
const pause = () => new Promise((resolve) => { setTimeout(resolve, 1100); });

export default [
  {
    name: 'undo and redo take back the edits of every kind of control, by button and key',
    async run({ page, origin }) {
      const { errors } = await openEditor(page, origin);
      assert.deepEqual(await toolbar(page), {
        undo: false, redo: false, slot: 'A', copy: 'Copy A to B', unsaved: '',
      });
      // A run of key presses on one knob is one step.
      await page.focus('#EqLowGain');
      await pressKeys(page, 'ArrowUp', 3);
      await pause();
      await page.click('#CheckReverbType');
      await pause();
      await page.select('#ReverbType', 'Room 1');
      await pause();
      // Typed digit by digit: one step.
      await page.click('#ReverbLevel', { clickCount: 3 });
      await page.keyboard.type('100');
      assert.equal(await valueOf(page, 'ReverbLevel'), '100');
      assert.deepEqual(await toolbar(page), {
        undo: true, redo: false, slot: 'A', copy: 'Copy A to B', unsaved: 'Unsaved changes',
      });

      // Ctrl+Z in the number box is the editor's, not the text's.
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
      assert.equal(await valueOf(page, 'ReverbLevel'), '64');
      await page.click('#editor-undo');
      assert.equal(await valueOf(page, 'ReverbType'), 'Hall 2');
      await page.focus('#EqLowGain');
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      assert.equal(await checked(page, 'CheckReverbType'), false);
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
      assert.deepEqual(await knobState(page, 'EqLowGain'),
                       { now: 96, text: '6 dB', readout: '6 dB' });
      assert.deepEqual(await toolbar(page), {
        undo: false, redo: true, slot: 'A', copy: 'Copy A to B', unsaved: '',
      });

      // Both redo keys, and the button.
      await page.keyboard.down('Control');
      await page.keyboard.down('Shift');
      await page.keyboard.press('z');
      await page.keyboard.up('Shift');
      assert.equal((await knobState(page, 'EqLowGain')).now, 99);
      await page.keyboard.press('y');
      await page.keyboard.up('Control');
      assert.equal(await checked(page, 'CheckReverbType'), true);
      await page.click('#editor-redo');
      assert.equal(await valueOf(page, 'ReverbType'), 'Room 1');
      // Pressed until nothing is left: still focused, and pressing it again does nothing.
      for (let i = 0; i < 5; i += 1) await page.click('#editor-undo');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'editor-undo');
      assert.equal((await toolbar(page)).undo, false);
      assert.equal((await knobState(page, 'EqLowGain')).now, 96);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'the file name box keeps its own undo',
    async run({ page, origin }) {
      await openEditor(page, origin);
      await page.focus('#EqLowGain');
      await page.keyboard.press('ArrowUp');
      await page.type('#PresetFileName', 'hall');
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
      assert.equal((await knobState(page, 'EqLowGain')).now, 97);
      assert.equal(await valueOf(page, 'PresetFileName'), '');
    },
  },
  {
    name: 'A and B keep their own presets; a copy goes into the other slot',
    async run({ page, origin }) {
      await openEditor(page, origin);
      await page.click('#CheckChorusMix');
      await page.focus('#EqHighGain');
      await pressKeys(page, 'ArrowDown', 2);
      await page.click('#editor-slot-b');
      assert.deepEqual(await toolbar(page), {
        undo: false, redo: false, slot: 'B', copy: 'Copy B to A', unsaved: 'Unsaved changes',
      });
      assert.equal(await checked(page, 'CheckChorusMix'), false);
      assert.equal((await knobState(page, 'EqHighGain')).now, 96);

      await page.click('#editor-slot-a');
      assert.equal(await checked(page, 'CheckChorusMix'), true);
      assert.equal((await knobState(page, 'EqHighGain')).now, 94);
      await page.click('#editor-copy-slot');
      await page.click('#editor-slot-b');
      assert.equal(await checked(page, 'CheckChorusMix'), true);
      assert.equal((await knobState(page, 'EqHighGain')).now, 94);
      // The copy is a step of B's.
      await page.click('#editor-undo');
      assert.equal(await checked(page, 'CheckChorusMix'), false);
      assert.equal((await knobState(page, 'EqHighGain')).now, 96);
    },
  },
  {
    name: 'leaving the page with unsaved changes asks first; after a Save it does not',
    async run({ page, origin }) {
      await openEditor(page, origin);
      await page.click('#CheckReverbOnOff');
      const asked = [];
      page.on('dialog', async (dialog) => {
        asked.push(dialog.type());
        await dialog.dismiss();
      });
      await page.evaluate(() => { location.reload(); });
      await page.waitForFunction(() => true);
      await new Promise((resolve) => { setTimeout(resolve, 300); });
      assert.deepEqual(asked, ['beforeunload']);
      // The user stayed: the edit is still there.
      assert.equal(await checked(page, 'CheckReverbOnOff'), true);

      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'deny' });
      await page.click('#ButtonSavePreset');
      assert.equal((await toolbar(page)).unsaved, '');
      await Promise.all([page.waitForNavigation(), page.evaluate(() => { location.reload(); })]);
      assert.deepEqual(asked, ['beforeunload']);
    },
  },
  {
    name: 'axe finds nothing in the editor with its toolbar, in either slot',
    async run({ page, origin }) {
      await openEditor(page, origin);
      await page.click('#CheckReverbOnOff');
      await expectNoAxeViolations(page, 'the editor with unsaved changes', '#editor');
      await page.click('#editor-slot-b');
      await expectNoAxeViolations(page, 'the editor on slot B', '#editor');
    },
  },
];
