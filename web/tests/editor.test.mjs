// The preset editor's controls in the page: the knobs' read-outs from the start, the knobs by
// drag, wheel, keys and double-click, what assistive technology sees of the controls, the order
// Tab visits them, and the layout in a narrow window and at twice the pixels.

import assert from 'node:assert/strict';
import { expectNoAxeViolations } from './accessibility.mjs';
import {
  knobPoint, knobState, openEditor, pressKeys, recordValue, save, withFolder,
} from './editor_helpers.mjs';

// Where a control is on the screen, and where the box that holds it is.
const placeOf = (page, id) => page.$eval(`#${id}`, (shown) => {
  const at = shown.getBoundingClientRect();
  const box = shown.closest('.editor-group, .editor-file');
  const boxAt = box.getBoundingClientRect();
  return { id: shown.id, left: at.left, top: at.top,
           box: { id: box.id || 'file', left: boxAt.left, top: boxAt.top } };
});

// The controls of a list that come before one that the eye reads earlier: on the same row
// further left, or on a row above.
const outOfReadingOrder = (list) => list.slice(1).filter((next, i) => {
  const previous = list[i];
  const sameRow = Math.abs(next.top - previous.top) < 6;
  return sameRow ? next.left <= previous.left : next.top < previous.top;
}).map((next) => next.id);

export default [
  {
    name: 'from the start each read-out says what its knob\'s position stands for',
    async run({ page, origin }) {
      const { errors } = await openEditor(page, origin);
      const cases = [
        ['GeneralOutputLevel', 63, '-0.09 dB'],
        ['EqLowFreq', 127, '794.75 Hz'],
        ['EqLowGain', 96, '6 dB'],
        ['EqHighFreq', 127, '5.8 kHz'],
        ['EqHighGain', 96, '6 dB'],
      ];
      for (const [knob, now, text] of cases) {
        assert.deepEqual(await knobState(page, knob), { now, text, readout: text }, knob);
      }
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'a knob follows its keys, its read-out and value as the core says',
    async run({ page, origin }) {
      const { errors } = await openEditor(page, origin);
      assert.deepEqual(await knobState(page, 'EqLowGain'),
                       { now: 96, text: '6 dB', readout: '6 dB' });
      await page.focus('#EqLowGain');
      const steps = [
        ['ArrowUp', 1, 97, '6.18 dB'],
        ['Home', 1, 0, '-12 dB'],
        ['ArrowRight', 2, 2, '-11.62 dB'],
        ['End', 1, 127, '11.81 dB'],
        ['ArrowUp', 1, 127, '11.81 dB'],
        ['PageDown', 1, 117, '9.93 dB'],
        ['ArrowLeft', 1, 116, '9.75 dB'],
        ['PageUp', 2, 127, '11.81 dB'],
        ['ArrowDown', 64, 63, '-0.18 dB'],
      ];
      for (const [key, times, now, text] of steps) {
        await pressKeys(page, key, times);
        assert.deepEqual(await knobState(page, 'EqLowGain'), { now, text, readout: text },
                         `${key} x ${times}`);
      }
      // Keys the knob does not take go on to the page.
      await page.keyboard.press('a');
      assert.equal((await knobState(page, 'EqLowGain')).now, 63);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'a knob follows a vertical drag, the wheel and Shift for fine steps; a double-click resets it',
    async run({ page, origin }) {
      // Room below the knob for a long drag, and a page that could scroll.
      await page.setViewport({ width: 1280, height: 1000 });
      const { errors } = await openEditor(page, origin);
      // The low gain knob, 49 pixels square, at 96: its default.
      const centre = await knobPoint(page, 'EqLowGain', 24, 24);
      const drag = async (travelUp, { fine = false, from = centre } = {}) => {
        if (fine) await page.keyboard.down('Shift');
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move(from.x, from.y - travelUp, { steps: 5 });
        await page.mouse.up();
        if (fine) await page.keyboard.up('Shift');
      };
      const wheel = async (deltaY, fine = false) => {
        if (fine) await page.keyboard.down('Shift');
        await page.mouse.move(centre.x, centre.y);
        await page.mouse.wheel({ deltaY });
        if (fine) await page.keyboard.up('Shift');
      };
      const steps = [
        ['a drag 20 pixels up', () => drag(20), 106, '7.87 dB'],
        ['a drag 50 pixels down', () => drag(-50), 81, '3.18 dB'],
        ['a drag 50 pixels up with Shift', () => drag(50, { fine: true }), 86, '4.12 dB'],
        // Where a press lands does not matter: right of the centre the angle said 102.
        ['a click right of the centre', async () => {
          const right = await knobPoint(page, 'EqLowGain', 46, 24);
          await page.mouse.click(right.x, right.y);
        }, 86, '4.12 dB'],
        ['a drag that leaves the knob far below', () => drag(-400), 0, '-12 dB'],
        ['a wheel notch up', () => wheel(-100), 4, '-11.25 dB'],
        ['a wheel notch down with Shift', () => wheel(100, true), 3, '-11.43 dB'],
        ['a double-click', async () => {
          await page.mouse.click(centre.x, centre.y, { count: 2 });
        }, 96, '6 dB'],
      ];
      for (const [what, act, now, text] of steps) {
        await act();
        assert.deepEqual(await knobState(page, 'EqLowGain'), { now, text, readout: text }, what);
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), 'EqLowGain');
      // The wheel over the knob turns the knob, not the page.
      assert.equal(await page.evaluate(() => scrollY), 0);

      // The model holds what the knob shows: Save writes it.
      await drag(30);
      assert.equal((await knobState(page, 'EqLowGain')).now, 111);
      await withFolder(async (folder) => {
        const { bytes } = await save(page, folder);
        assert.equal(recordValue(bytes, 0x31), 111);
        // The output level's offset encoding, at its position from the start, untouched.
        assert.equal(recordValue(bytes, 0x20), 0x4000 + 128 * 63);
      });
      assert.deepEqual(errors, []);
    },
  },
  {
    name: 'knobs are sliders named by their caption; include boxes are named "Include" and it',
    async run({ page, origin }) {
      await openEditor(page, origin);
      const seen = async (selector) => {
        const node = await page.accessibility.snapshot({ root: await page.$(selector) });
        return { role: node.role, name: node.name };
      };
      const cases = [
        ['#GeneralOutputLevel', 'slider', 'General Output Amp'],
        ['#EqLowFreq', 'slider', 'Low Freq'],
        ['#EqHighGain', 'slider', 'High Gain'],
        ['#ReverbType', 'combobox', 'Reverb Type'],
        ['#ChorusLPFilter', 'combobox', 'Low Pass Filter'],
        ['#ReverbLevel', 'spinbutton', 'Reverb Level'],
        ['#ReverbMix', 'spinbutton', 'Reverb Mix'],
        ['#CheckReverbMix', 'checkbox', 'Include Reverb Mix'],
        ['#CheckChorusRate', 'checkbox', 'Include Rate'],
        ['#CheckGeneralOutputLevel', 'checkbox', 'Include General Output Amp'],
        ['#PresetFileName', 'textbox', 'File name :'],
        ['#ButtonLoadPreset', 'button', 'Load Preset'],
        ['#ButtonWriteToBoard', 'button', 'Write to board'],
      ];
      for (const [selector, role, name] of cases) {
        assert.deepEqual(await seen(selector), { role, name }, selector);
      }
      assert.deepEqual(await page.$eval('#EqLowFreq', (knob) => [
        knob.getAttribute('aria-valuemin'), knob.getAttribute('aria-valuemax'),
        knob.getAttribute('aria-valuenow'), knob.getAttribute('aria-valuetext'), knob.title]),
                       ['0', '127', '127', '794.75 Hz', 'Range: 1Hz to 800Hz']);

      // Each group's include column has its heading, above the boxes and clear of every other
      // text and control.
      const headings = await page.$$eval('.editor-group', (groups) => groups.map((group) => {
        const heading = group.querySelector('.editor-include-heading');
        const at = heading.getBoundingClientRect();
        const crossing = [...group.querySelectorAll(':scope > :not(.editor-include-heading)')]
          .filter((other) => {
            const box = other.getBoundingClientRect();
            return box.left < at.right && at.left < box.right && box.top < at.bottom &&
                   at.top < box.bottom;
          }).map((other) => other.id || other.tagName);
        const boxes = [...group.querySelectorAll('.editor-include')]
          .map((box) => box.getBoundingClientRect());
        return { text: heading.textContent, crossing,
                 above: boxes.every((box) => box.top >= at.bottom),
                 aligned: Math.min(...boxes.map((box) => box.left)) === at.left };
      }));
      assert.deepEqual(headings, Array(4).fill({ text: 'Include', crossing: [], above: true,
                                                 aligned: true }));
      await expectNoAxeViolations(page, 'the editor', '#editor');
    },
  },
  {
    name: 'Tab visits the controls as the eye reads the screen, Write to board after Save',
    async run({ page, origin }) {
      await openEditor(page, origin);
      const expected = [
        'GeneralOutputLevel', 'CheckGeneralOutputLevel', 'CheckGeneralSwapStereo',
        'GeneralSwapStereo', 'CheckReverbMix', 'ReverbMix', 'CheckChorusMix', 'ChorusMix',
        'CheckEqualizerOnOff', 'EqualizerOnOff', 'EqLowFreq', 'EqLowGain', 'CheckEqLowFreq',
        'CheckEqLowGain', 'EqHighFreq', 'EqHighGain', 'CheckEqHighFreq', 'CheckEqHighGain',
        'PresetFileName', 'ButtonLoadPreset', 'ButtonSavePreset', 'ButtonWriteToBoard',
        'CheckChorusOnOff', 'ChorusOnOff', 'CheckChorusType', 'ChorusType', 'CheckChorusLPFilter',
        'ChorusLPFilter', 'CheckChorusLevel', 'ChorusLevel', 'CheckChorusFeedback',
        'ChorusFeedback', 'CheckChorusDelayTime', 'ChorusDelayTime', 'CheckChorusRate',
        'ChorusRate', 'CheckChorusDepth', 'ChorusDepth', 'CheckChorusReverbSend',
        'ChorusReverbSend', 'CheckReverbOnOff', 'ReverbOnOff', 'CheckReverbType', 'ReverbType',
        'CheckReverbSize', 'ReverbSize', 'CheckReverbLPFilter', 'ReverbLPFilter',
        'CheckReverbLevel', 'ReverbLevel', 'CheckReverbTime', 'ReverbTime',
        'CheckReverbEchoFeedback', 'ReverbEchoFeedback', 'CheckMIDIInputRoute', 'MIDIInputRoute',
      ];
      // From the editor's heading, Tab first crosses the edits' toolbar above the boxes, then
      // reaches the top left knob.
      const toolbar = ['editor-undo', 'editor-redo', 'editor-slot-a', 'editor-slot-b',
                       'editor-copy-slot'];
      await page.$eval('#editor-title', (title) => {
        title.tabIndex = -1;
        title.focus();
      });
      const tabbed = [];
      for (let i = 0; i < toolbar.length + expected.length; i += 1) {
        await page.keyboard.press('Tab');
        tabbed.push(await page.evaluate(() => document.activeElement.id));
      }
      assert.deepEqual(tabbed.slice(0, toolbar.length), toolbar);
      const visited = tabbed.slice(toolbar.length);
      assert.deepEqual(visited, expected);
      // On the screen: within a box, each next control is on the same row further right or on
      // a row below; each next box likewise.
      const places = [];
      for (const id of visited) places.push(await placeOf(page, id));
      const boxes = new Map(places.map(({ box }) => [box.id, box]));
      for (const box of boxes.keys()) {
        assert.deepEqual(outOfReadingOrder(places.filter((p) => p.box.id === box)), [], box);
      }
      assert.deepEqual(outOfReadingOrder([...boxes.values()]), []);
      // And from the keyboard they work: Space checks the include box, arrows choose an item.
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      await page.keyboard.press('Space');
      assert.equal(await page.$eval('#CheckMIDIInputRoute', (box) => box.checked), true);
      await page.keyboard.press('Tab');
      await page.keyboard.press('ArrowDown');
      assert.equal(await page.$eval('#MIDIInputRoute', (list) => list.selectedIndex), 3);
    },
  },
  {
    name: 'every text of the editor fits its place, at the browser\'s font size and one step larger',
    async run({ page, origin }) {
      for (const standard of [16, 17]) {
        const session = await page.createCDPSession();
        await session.send('Page.enable');
        await session.send('Page.setFontSizes', { fontSizes: { standard, fixed: 13 } });
        await openEditor(page, origin);
        const overflows = await page.evaluate(() => {
          const found = [];
          // A control's own width against what it needs at its natural width.
          const natural = (shown) => {
            const copy = shown.cloneNode(true);
            copy.removeAttribute('id');
            copy.style.width = 'auto';
            shown.parentNode.append(copy);
            const width = copy.getBoundingClientRect().width;
            copy.remove();
            return width;
          };
          const fits = (shown, what) => {
            if (natural(shown) > shown.getBoundingClientRect().width + 0.5) {
              found.push(what);
            }
          };
          document.querySelectorAll('#editor .editor-include').forEach((l) => fits(l, l.textContent));
          document.querySelectorAll('#editor select').forEach((l) => fits(l, l.id));
          document.querySelectorAll('#editor button').forEach((b) => fits(b, b.textContent));
          document.querySelectorAll('#editor .editor-group').forEach((group) => {
            const box = group.getBoundingClientRect();
            const legend = group.querySelector('legend').getBoundingClientRect();
            if (legend.right > box.right - 8) found.push(group.id);
            group.querySelectorAll('.editor-label').forEach((label) => {
              if (label.getBoundingClientRect().right > box.right) found.push(label.id);
            });
          });
          return found;
        });
        assert.deepEqual(overflows, [], `at ${standard}px`);
        // Every read-out a knob can show stays inside its group.
        for (const knob of ['GeneralOutputLevel', 'EqLowFreq', 'EqLowGain', 'EqHighFreq',
                            'EqHighGain']) {
          await page.focus(`#${knob}`);
          await page.keyboard.press('Home');
          for (let position = 0; position <= 127; position += 1) {
            const outside = await page.$eval(`#${knob}Label`, (label) =>
              label.getBoundingClientRect().right >
                label.closest('.editor-group').getBoundingClientRect().right);
            assert.equal(outside, false, `${knob} at ${position}, ${standard}px`);
            await page.keyboard.press('ArrowUp');
          }
        }
        await session.detach();
      }
    },
  },
  {
    name: 'in a narrow window the groups wrap without scrolling sideways; knobs draw in device pixels',
    async run({ page, origin }) {
      // A phone's width, and a window at 200% zoom: twice the device pixels per CSS pixel.
      await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 2 });
      await openEditor(page, origin);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
                'no sideways scrolling');
      const boxes = await page.$$eval('.editor-group', (groups) =>
        groups.map((g) => g.getBoundingClientRect().left));
      assert.ok(boxes.every((left) => left === boxes[0]), `one column: ${boxes}`);
      assert.deepEqual(await page.$eval('#EqLowGain', (knob) => [
        knob.width, knob.height, knob.getBoundingClientRect().width]), [98, 98, 49]);
      // Drawn: the face colour at the centre, the page's own beneath the corners.
      const pixels = await page.$eval('#EqLowGain', (knob) => {
        const context = knob.getContext('2d');
        return [Array.from(context.getImageData(49, 30, 1, 1).data),
                Array.from(context.getImageData(0, 0, 1, 1).data)];
      });
      assert.deepEqual(pixels, [[0xd4, 0xd0, 0xc8, 255], [0, 0, 0, 0]]);
    },
  },
  {
    name: 'a knob that moved looks as one drawn afresh at its position, in any device pixels',
    async run({ page, origin }) {
      const pixels = () => page.$eval('#EqLowGain', (knob) => Array.from(
        knob.getContext('2d').getImageData(0, 0, knob.width, knob.height).data));
      for (const deviceScaleFactor of [1, 2, 1.5]) {
        await page.setViewport({ width: 800, height: 900, deviceScaleFactor });
        await openEditor(page, origin);
        await page.focus('#EqLowGain');
        await pressKeys(page, 'ArrowDown', 40);
        await page.keyboard.press('PageUp');
        const moved = await pixels();
        // Another pixel ratio and back: the knob draws itself whole, as at start.
        for (const ratio of [3, deviceScaleFactor]) {
          await page.setViewport({ width: 800, height: 900, deviceScaleFactor: ratio });
          // As a zoom tells it; the emulated pixel ratio tells nothing.
          await page.evaluate(() => window.dispatchEvent(new Event('resize')));
          await page.waitForFunction((r) => document.getElementById('EqLowGain').width ===
                                     Math.round(49 * r), {}, ratio);
        }
        const fresh = await pixels();
        assert.equal(moved.length, fresh.length);
        const differing = moved.filter((value, i) => value !== fresh[i]).length;
        assert.equal(differing, 0, `at ${deviceScaleFactor} device pixels per pixel`);
      }
    },
  },
  {
    name: 'without Web MIDI and Web Serial the editor is there and works',
    async run({ page, origin }) {
      await page.evaluateOnNewDocument(() => {
        delete Navigator.prototype.requestMIDIAccess;
        delete Navigator.prototype.serial;
      });
      const { errors } = await openEditor(page, origin);
      assert.equal(await page.evaluate(() => 'requestMIDIAccess' in navigator), false);
      await page.focus('#EqHighFreq');
      await page.keyboard.press('Home');
      assert.deepEqual(await knobState(page, 'EqHighFreq'),
                       { now: 0, text: '1 kHz', readout: '1 kHz' });
      assert.deepEqual(errors, []);
    },
  },
];
