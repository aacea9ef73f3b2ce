// The preset editor's controls in the page: the knobs by mouse and keys as the desktop's knob
// takes them, what assistive technology sees of the controls, the order Tab visits them, and
// the layout in a narrow window and at twice the pixels.

import assert from 'node:assert/strict';
import { knobPoint, knobState, openEditor, pressKeys } from './editor_helpers.mjs';

export default [
  {
    name: 'a knob follows its keys, its read-out and value as the core says',
    async run({ page, origin }) {
      const { errors } = await openEditor(page, origin);
      // The first read-out stays until the knob first changes.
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
    name: 'a knob follows a drag inside its disc; a press outside it changes nothing',
    async run({ page, origin }) {
      await openEditor(page, origin);
      // The output level knob, 65 pixels square: its centre at (32, 32).
      const corner = await knobPoint(page, 'GeneralOutputLevel', 1, 1);
      await page.mouse.click(corner.x, corner.y);
      assert.deepEqual(await knobState(page, 'GeneralOutputLevel'),
                       { now: 63, text: '0 dB', readout: '0 dB' });
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'GeneralOutputLevel');

      const above = await knobPoint(page, 'GeneralOutputLevel', 32, 4);
      await page.mouse.move(above.x, above.y);
      await page.mouse.down();
      assert.deepEqual(await knobState(page, 'GeneralOutputLevel'),
                       { now: 63, text: '-0.09 dB', readout: '-0.09 dB' });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'GeneralOutputLevel');
      // Straight right of the centre, then beyond the knob into the lower right dead zone: the
      // knob keeps the pointer while the button is down.
      const right = await knobPoint(page, 'GeneralOutputLevel', 60, 32);
      await page.mouse.move(right.x, right.y, { steps: 4 });
      assert.deepEqual(await knobState(page, 'GeneralOutputLevel'),
                       { now: 102, text: '3.56 dB', readout: '3.56 dB' });
      const outside = await knobPoint(page, 'GeneralOutputLevel', 40, 120);
      await page.mouse.move(outside.x, outside.y, { steps: 2 });
      await page.mouse.up();
      assert.deepEqual(await knobState(page, 'GeneralOutputLevel'),
                       { now: 127, text: '5.9 dB', readout: '5.9 dB' });
      // Without the button the pointer moves the knob no more.
      await page.mouse.move(above.x, above.y, { steps: 2 });
      assert.equal((await knobState(page, 'GeneralOutputLevel')).now, 127);
    },
  },
  {
    name: 'knobs are sliders named by their include box, every control named by its caption',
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
        ['#CheckChorusRate', 'checkbox', 'Rate'],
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
                       ['0', '127', '127', '800 Hz', 'Range: 1Hz to 800Hz']);
    },
  },
  {
    name: 'Tab visits every control in the editor\'s tab order, Write to board after Save',
    async run({ page, origin }) {
      await openEditor(page, origin);
      const expected = [
        'CheckGeneralOutputLevel', 'CheckGeneralSwapStereo', 'GeneralSwapStereo',
        'CheckReverbMix', 'ReverbMix', 'CheckChorusMix', 'ChorusMix', 'CheckEqualizerOnOff',
        'EqualizerOnOff', 'EqLowFreq', 'CheckEqLowFreq', 'EqLowGain', 'CheckEqLowGain',
        'EqHighFreq', 'CheckEqHighFreq', 'EqHighGain', 'CheckEqHighGain', 'GeneralOutputLevel',
        'ButtonLoadPreset', 'ButtonSavePreset', 'ButtonWriteToBoard', 'PresetFileName',
        'CheckChorusOnOff', 'ChorusOnOff', 'CheckChorusType', 'ChorusType', 'CheckChorusLPFilter',
        'ChorusLPFilter', 'CheckChorusLevel', 'ChorusLevel', 'CheckChorusFeedback',
        'ChorusFeedback', 'CheckChorusDelayTime', 'ChorusDelayTime', 'CheckChorusRate',
        'ChorusRate', 'CheckChorusDepth', 'ChorusDepth', 'CheckChorusReverbSend',
        'ChorusReverbSend', 'CheckReverbOnOff', 'ReverbOnOff', 'CheckReverbType', 'ReverbType',
        'CheckReverbSize', 'ReverbSize', 'CheckReverbLPFilter', 'ReverbLPFilter',
        'CheckReverbLevel', 'ReverbLevel', 'CheckReverbTime', 'ReverbTime',
        'CheckReverbEchoFeedback', 'ReverbEchoFeedback', 'MIDIInputRoute', 'CheckMIDIInputRoute',
      ];
      await page.focus(`#${expected[0]}`);
      const visited = [expected[0]];
      for (let i = 1; i < expected.length; i += 1) {
        await page.keyboard.press('Tab');
        visited.push(await page.evaluate(() => document.activeElement.id));
      }
      assert.deepEqual(visited, expected);
      // And from the keyboard they work: Space checks the include box, arrows choose an item.
      await page.keyboard.press('Space');
      assert.equal(await page.$eval('#CheckMIDIInputRoute', (box) => box.checked), true);
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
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
