// The preset editor's face in the page: builds its controls in <section id="editor"> from the
// editor's layout, which the module gives, and hands every change and every event of a knob to
// the module, where the editor's state, its reader and writer and the knobs' behaviour (how far
// a drag, the wheel and a key turn them) live.
// It needs nothing of Web MIDI or Web Serial. "Write to board" hands the preset to the loader's
// script ('tonquill:write-preset') and shows the result line it answers with. A toolbar above
// the controls offers the model's undo, redo and A/B slots and marks unsaved changes, which also
// ask before the page is left.
'use strict';

(() => {
  // The keys a knob takes, as the virtual-key codes the knob knows them by.
  const KnobKeys = {
    PageUp: 33, PageDown: 34, End: 35, Home: 36,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
  };
  const WriteToBoardText = 'Write to board';

  function element(tag, attributes = {}, text = '') {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      made.setAttribute(name, value);
    }
    if (text) {
      made.textContent = text;
    }
    return made;
  }

  // At the layout's place within its box; labels grow with their text.
  function place(shown, at, origin, sized = true) {
    shown.style.left = `${at.left - origin.left}px`;
    shown.style.top = `${at.top - origin.top}px`;
    if (sized) {
      shown.style.width = `${at.width}px`;
      shown.style.height = `${at.height}px`;
    }
    return shown;
  }

  // The user's decimal separator, which the editor writes its read-outs with.
  const decimalPoint = new Intl.NumberFormat().formatToParts(0.5)
    .find((part) => part.type === 'decimal')?.value ?? '.';

  // How wide the page draws texts in the editor's font: a control of each kind with its text,
  // at its own size, in a group of the editor's that is laid out but never seen (the editor's
  // own section may be hidden behind its tab).
  function textMeasure(section, font) {
    const panes = element('div', { class: 'editor-panes editor-probe', 'aria-hidden': 'true' });
    for (const name of ['--editor-font-size', '--editor-font-families']) {
      panes.style.setProperty(name, section.style.getPropertyValue(name));
    }
    const probe = element('fieldset', { class: 'editor-group' });
    const buttons = element('div', { class: 'editor-file' });
    panes.append(probe, buttons);
    document.body.append(panes);
    const widthOf = (shown, box = probe) => {
      box.replaceChildren(shown);
      return shown.getBoundingClientRect().width;
    };
    const kinds = font.textPlaces;
    return {
      letters() {
        return widthOf(element('span', { class: 'editor-label' }, font.letters));
      },
      lineHeight() {
        const line = element('span', { class: 'editor-label' }, font.letters);
        widthOf(line);
        return line.getBoundingClientRect().height;
      },
      text(place, text) {
        switch (place) {
          case kinds.includeBox: {
            const include = element('label', { class: 'editor-include' });
            include.append(element('input', { type: 'checkbox' }), element('span', {}, text));
            return widthOf(include);
          }
          case kinds.listEntry: {
            const list = element('select');
            list.append(element('option', {}, text));
            return widthOf(list);
          }
          case kinds.groupCaption: {
            // The caption's place in the frame: from its left inset to as far on the right.
            const caption = element('legend', {}, text);
            probe.replaceChildren(caption);
            return caption.getBoundingClientRect().width + 2 * caption.offsetLeft;
          }
          default:
            return widthOf(element('button', { type: 'button' }, text), buttons);
        }
      },
      done() {
        panes.remove();
      },
    };
  }

  // The layout's places, scaled for the page's font as the desktop window scales them.
  function scaledLayout(module, section) {
    const font = JSON.parse(module.UTF8ToString(module._tq_editor_font()));
    // In rem, so that the editor's texts follow the size the user's browser sets for them.
    section.style.setProperty('--editor-font-size', `${font.pixelSize / 16}rem`);
    section.style.setProperty('--editor-font-families',
                              font.families.map((f) => JSON.stringify(f)).join(', ') +
                              ', sans-serif');
    const measure = textMeasure(section, font);
    module.tqEditorMeasure = measure.text;
    const layout = JSON.parse(module.UTF8ToString(
      module._tq_editor_layout(Math.round(measure.letters()), Math.round(measure.lineHeight()))));
    measure.done();
    return layout;
  }

  // The group boxes and, in them, each parameter's include box, value control and read-out. The
  // boxes by name; the parameters' controls by index; every element the layout names, and the
  // box it goes into.
  function buildGroups(layout, named, boxOf) {
    const groups = new Map();
    const origin = { left: 0, top: 0 };
    for (const group of layout.groups) {
      const box = element('fieldset', { id: group.name, class: 'editor-group' });
      box.append(element('legend', {}, group.caption));
      // Every include box's name says it too.
      box.append(place(element('span', { class: 'editor-include-heading', 'aria-hidden': 'true' },
                               layout.includeHeading), group.includeHeading, origin, false));
      box.style.width = `${group.place.width}px`;
      box.style.height = `${group.place.height}px`;
      groups.set(group.name, box);
    }

    const controls = new Map(); // parameter index: { param, include, value, readout }
    for (const param of layout.params) {
      const box = groups.get(param.group);
      const captionId = `${param.includeBoxName}-caption`;
      const include = element('input', { type: 'checkbox', id: param.includeBoxName,
                                         'aria-label': param.includeName });
      const includeLabel = element('label', { class: 'editor-include' });
      includeLabel.append(include, element('span', { id: captionId }, param.caption));
      place(includeLabel, param.includeBox, origin);
      named.set(param.includeBoxName, includeLabel);
      boxOf.set(param.includeBoxName, box);

      const value = valueControl(param, captionId);
      // A knob sizes itself.
      place(value, param.valueControl, origin, param.control !== 'knob');
      named.set(param.name, value);
      boxOf.set(param.name, box);

      let readout = null;
      if (param.readout) {
        readout = place(element('span', { id: param.readout.name, class: 'editor-label' },
                                param.readout.text), param.readout.place, origin, false);
        box.append(readout);
      }
      controls.set(param.index, { param, include, value, readout });
    }
    return { groups, controls };
  }

  // A parameter's value control, after its kind: a list, a number box or a knob's canvas.
  function valueControl(param, captionId) {
    let value;
    if (param.control === 'choice') {
      value = element('select', { id: param.name, 'aria-labelledby': captionId });
      for (const item of param.items) {
        value.append(element('option', {}, item));
      }
    } else if (param.control === 'spin') {
      value = element('input', {
        type: 'number', id: param.name, min: param.min, max: param.max, step: 1,
        'aria-labelledby': captionId,
      });
    } else {
      value = element('canvas', {
        id: param.name, class: 'editor-knob', role: 'slider', tabindex: 0,
        'aria-labelledby': captionId, 'aria-valuemin': param.min, 'aria-valuemax': param.max,
      });
    }
    if (param.hint) {
      value.title = param.hint;
    }
    return value;
  }

  // Outside the groups: the labels, the file name box and the buttons, in a box of their own
  // at the top left corner of them all, with Write to board beside Save; the status lines and
  // the file picker below it.
  function buildFileArea(layout, named, boxOf) {
    const outside = [layout.versionLabel, layout.creditLabel, layout.fileNameLabel,
                     layout.fileNameBox, layout.loadButton, layout.saveButton];
    const fileOrigin = {
      left: Math.min(...outside.map((t) => t.place.left)),
      top: Math.min(...outside.map((t) => t.place.top)),
    };
    const fileBox = element('div', { class: 'editor-file', role: 'group',
                                     'aria-label': layout.fileNameLabel.text });
    fileBox.style.width = `${Math.max(...outside.map((t) => t.place.left + t.place.width)) -
                             fileOrigin.left}px`;
    fileBox.style.height = `${Math.max(...outside.map((t) => t.place.top + t.place.height)) -
                              fileOrigin.top}px`;
    for (const label of [layout.versionLabel, layout.creditLabel]) {
      fileBox.append(place(element('span', { id: label.name, class: 'editor-label' }, label.text),
                           label.place, fileOrigin, false));
    }
    const fileNameBox = element('input', { type: 'text', id: layout.fileNameBox.name,
                                           value: layout.fileNameBox.text });
    place(fileNameBox, layout.fileNameBox.place, fileOrigin);
    fileBox.append(place(element('label', { id: layout.fileNameLabel.name, class: 'editor-label',
                                            for: layout.fileNameBox.name },
                                 layout.fileNameLabel.text),
                         layout.fileNameLabel.place, fileOrigin, false));
    const button = (text) => place(element('button', { type: 'button', id: text.name }, text.text),
                                   text.place, fileOrigin);
    const loadButton = button(layout.loadButton);
    const saveButton = button(layout.saveButton);
    // Beside Save as Save is beside Load.
    const gap = layout.saveButton.place.left -
                (layout.loadButton.place.left + layout.loadButton.place.width);
    const writeButton = element('button', { type: 'button', id: 'ButtonWriteToBoard' },
                                WriteToBoardText);
    place(writeButton, { ...layout.saveButton.place,
                         left: layout.saveButton.place.left + layout.saveButton.place.width + gap },
          fileOrigin, false);
    writeButton.style.height = `${layout.saveButton.place.height}px`;
    named.set(layout.loadButton.name, loadButton);
    named.set(layout.saveButton.name, saveButton);
    named.set(layout.fileNameBox.name, fileNameBox);
    for (const name of [layout.loadButton.name, layout.saveButton.name, layout.fileNameBox.name]) {
      boxOf.set(name, fileBox);
    }
    const picker = element('input', {
      type: 'file', id: 'editor-file-picker', hidden: '', tabindex: -1,
      accept: layout.fileFilters.map((f) => f.pattern.replace(/^\*/, ''))
        .filter((pattern) => pattern !== '').join(','),
    });
    const status = element('p', { id: 'editor-status', class: 'editor-status', role: 'status' });
    const writeResult = element('p', { id: 'editor-write-result', class: 'editor-status',
                                       role: 'status' });
    const area = element('div', { class: 'editor-file-area' });
    area.append(fileBox, writeResult, status, picker);
    return { area, fileBox, fileNameBox, loadButton, saveButton, writeButton, picker, status,
             writeResult };
  }

  // Each control hands its changes to the module; the knobs their events. How the controls
  // show the module's state: showAll, and a knob's read-out as the module tells it changed.
  function wireControls(module, controls) {
    const showKnob = (index) => {
      const { value, readout } = controls.get(index);
      const text = module.UTF8ToString(module._tq_editor_readout(index));
      readout.textContent = text;
      value.setAttribute('aria-valuenow', module._tq_editor_value(index));
      value.setAttribute('aria-valuetext', text);
    };
    const showAll = () => {
      for (const [index, { param, include, value }] of controls) {
        include.checked = module._tq_editor_included(index) === 1;
        if (param.control === 'choice') {
          value.selectedIndex = module._tq_editor_value(index);
        } else if (param.control === 'spin') {
          value.value = String(module._tq_editor_value(index));
        }
      }
    };
    module.onKnobChange = showKnob;

    for (const [index, { param, include, value }] of controls) {
      include.addEventListener('change', () => module._tq_editor_set_included(index,
                                                                               include.checked));
      if (param.control === 'choice') {
        value.addEventListener('change', () => module._tq_editor_set_choice(index,
                                                                            value.selectedIndex));
      } else if (param.control === 'spin') {
        const take = () => tonquillCall(module, 'tq_editor_set_number_text', 'number',
                                        ['number', 'string'], [index, value.value]);
        value.addEventListener('input', take);
        // Once the user is done with it, the box shows the value it holds.
        value.addEventListener('change', () => {
          value.value = String(take());
        });
      } else {
        wireKnob(module, index, value);
        showKnob(index);
      }
    }
    showAll();
    return showAll;
  }

  // Load (the picker, or a file dropped on the editor), Save (a download) and Write to board
  // (handed to the loader's script), over the module's file name and bytes.
  function wireFiles(module, layout, section, files, showAll) {
    const { fileNameBox, loadButton, saveButton, writeButton, picker, status, writeResult } =
      files;
    const setFileName = (name) => tonquillCall(module, 'tq_editor_set_file_name', null, ['string'],
                                               [name]);
    fileNameBox.addEventListener('input', () => setFileName(fileNameBox.value));

    // The bytes of a file named so; null when the browser could not read it.
    const loadBytes = (bytes, name) => {
      const buffer = module._tq_editor_load_buffer(bytes ? bytes.length : 0);
      if (bytes) {
        module.HEAPU8.set(bytes, buffer);
      }
      status.textContent = tonquillCall(module, 'tq_editor_load', 'string',
                                        ['number', 'number', 'number', 'string'],
                                        [buffer, bytes ? bytes.length : 0, bytes ? 1 : 0, name]);
      fileNameBox.value = module.UTF8ToString(module._tq_editor_shown_file_name());
      showAll();
    };
    const load = async (file) => {
      let bytes = null;
      try {
        bytes = new Uint8Array(await file.slice(0, layout.readableSize).arrayBuffer());
      } catch {
        // Said as the editor says a read that failed.
      }
      loadBytes(bytes, file.name);
    };
    // A preset the library hands over, as a file of that name.
    document.addEventListener('tonquill:load-preset', (event) => {
      loadBytes(event.detail.bytes.subarray(0, layout.readableSize), event.detail.name);
    });
    loadButton.addEventListener('click', () => picker.click());
    // A preset the installed app was opened with, loaded as Load loads it.
    document.addEventListener('tonquill:open-file', (event) => {
      if (/\.tqp$/i.test(event.detail.file.name)) load(event.detail.file);
    });
    picker.addEventListener('change', () => {
      if (picker.files.length > 0) {
        load(picker.files[0]);
      }
      picker.value = '';
    });
    section.addEventListener('dragover', (event) => {
      if (event.dataTransfer?.types.includes('Files')) {
        event.preventDefault();
      }
    });
    section.addEventListener('drop', (event) => {
      if (event.dataTransfer?.files.length > 0) {
        event.preventDefault();
        load(event.dataTransfer.files[0]);
      }
    });

    // The preset as it is now, under the name a save gives it.
    const presetFile = () => {
      const name = tonquillCall(module, 'tq_editor_file_name', 'string', ['string'],
                                [fileNameBox.value]);
      const pointer = module._tq_editor_file_bytes();
      return { name, bytes: module.HEAPU8.slice(pointer, pointer + layout.fileSize) };
    };
    saveButton.addEventListener('click', () => {
      const { name, bytes } = presetFile();
      fileNameBox.value = name;
      setFileName(name);
      module._tq_editor_mark_saved();
      const link = element('a', { download: name });
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.hidden = true;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 0);
    });
    writeButton.addEventListener('click', () => {
      writeResult.textContent = '';
      document.dispatchEvent(new CustomEvent('tonquill:write-preset',
                                             { detail: { ...presetFile(), from: 'editor' } }));
    });
    // Only how the editor's own writes ended: the library writes presets too.
    document.addEventListener('tonquill:write-preset-done', (event) => {
      if (event.detail?.from === 'editor') writeResult.textContent = event.detail.resultText ?? '';
    });
  }

  // A zoom or another screen changes the device pixels: the knobs draw afresh in them. A zoom
  // resizes the window; a move to another screen may only change the resolution.
  function watchResolution(module, controls) {
    let pixelRatio = window.devicePixelRatio;
    const renewKnobs = () => {
      if (window.devicePixelRatio === pixelRatio) {
        return;
      }
      pixelRatio = window.devicePixelRatio;
      for (const [index, { param }] of controls) {
        if (param.control === 'knob') {
          module._tq_knob_renew(index);
        }
      }
    };
    const watch = () => {
      matchMedia(`(resolution: ${pixelRatio}dppx)`).addEventListener('change', () => {
        renewKnobs();
        watch();
      }, { once: true });
    };
    watch();
    window.addEventListener('resize', renewKnobs);
  }

  function start(module, section) {
    const layout = scaledLayout(module, section);
    const panes = element('div', { class: 'editor-panes' });
    section.append(element('h2', { id: 'editor-title' }, layout.caption), panes);
    section.setAttribute('aria-labelledby', 'editor-title');

    const named = new Map();
    const boxOf = new Map();
    const { groups, controls } = buildGroups(layout, named, boxOf);
    const files = buildFileArea(layout, named, boxOf);
    // In the order the eye reads them, which Tab follows; Write to board after Save.
    for (const name of layout.readingOrder) {
      boxOf.get(name).append(named.get(name));
      if (name === layout.saveButton.name) {
        files.fileBox.append(files.writeButton);
      }
    }
    // The groups in their tab order, the file's box after the first as in the window.
    const [first, ...others] = layout.groups.map((g) => groups.get(g.name));
    panes.append(first, files.area, ...others);

    module._tq_editor_start();
    tonquillCall(module, 'tq_editor_set_decimal_point', null, ['string'], [decimalPoint]);
    const showAll = wireControls(module, controls);
    wireFiles(module, layout, section, files, showAll);
    section.insertBefore(buildEditsToolbar(module, section, showAll), panes);
    watchResolution(module, controls);
  }

  // The edits' toolbar: Undo and Redo, the slots A and B with the one edited pressed, the copy of
  // the edited slot into the other, and the unsaved mark; Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y
  // anywhere in the editor but in the file name box. While there are unsaved changes, leaving
  // the page asks first.
  function buildEditsToolbar(module, section, showAll) {
    const bar = element('div', { class: 'editor-edits', role: 'toolbar', 'aria-label': 'Edits' });
    const button = (id, text, attributes = {}) =>
      element('button', { type: 'button', id, ...attributes }, text);
    const undo = button('editor-undo', 'Undo', { 'aria-keyshortcuts': 'Control+Z' });
    const redo = button('editor-redo', 'Redo',
                        { 'aria-keyshortcuts': 'Control+Shift+Z Control+Y' });
    const slots = element('div', { class: 'editor-slots', role: 'group',
                                   'aria-label': 'Compare' });
    const slotA = button('editor-slot-a', 'A', { 'aria-pressed': 'true' });
    const slotB = button('editor-slot-b', 'B', { 'aria-pressed': 'false' });
    const copy = button('editor-copy-slot', '');
    slots.append(slotA, slotB, copy);
    const unsavedMark = element('span', { id: 'editor-unsaved', class: 'editor-unsaved',
                                          role: 'status' });
    bar.append(undo, redo, slots, unsavedMark);

    const leaveGuard = (event) => {
      event.preventDefault();
      // What older browsers look for.
      event.returnValue = '';
    };
    let guarded = false;
    // Marked, not disabled: a button pressed until there is nothing left to undo keeps the
    // focus.
    const enable = (shown, enabled) => shown.setAttribute('aria-disabled', String(!enabled));
    const show = () => {
      enable(undo, module._tq_editor_can_undo() === 1);
      enable(redo, module._tq_editor_can_redo() === 1);
      const edited = module.UTF8ToString(module._tq_editor_slot());
      slotA.setAttribute('aria-pressed', String(edited === 'A'));
      slotB.setAttribute('aria-pressed', String(edited === 'B'));
      copy.textContent = module.UTF8ToString(module._tq_editor_copy_text());
      const unsaved = module._tq_editor_unsaved() === 1;
      unsavedMark.textContent = unsaved ? 'Unsaved changes' : '';
      // Only while there is something to lose: the guard keeps the page from the browser's
      // back-forward cache.
      if (unsaved && !guarded) {
        window.addEventListener('beforeunload', leaveGuard);
      } else if (!unsaved && guarded) {
        window.removeEventListener('beforeunload', leaveGuard);
      }
      guarded = unsaved;
    };
    // The model draws the knobs; the other controls are drawn from it after each command.
    const run = (command) => {
      command();
      showAll();
    };
    module.onEditorEditsChange = show;
    undo.addEventListener('click', () => run(module._tq_editor_undo));
    redo.addEventListener('click', () => run(module._tq_editor_redo));
    const choose = (slot) => {
      if (module.UTF8ToString(module._tq_editor_slot()) !== slot) {
        run(module._tq_editor_switch_slot);
      }
    };
    slotA.addEventListener('click', () => choose('A'));
    slotB.addEventListener('click', () => choose('B'));
    copy.addEventListener('click', () => module._tq_editor_copy_to_other_slot());

    section.addEventListener('keydown', (event) => {
      const key = event.key.toLowerCase();
      // A text field keeps the undo of its own text.
      if (!(event.ctrlKey || event.metaKey) || event.altKey ||
          event.target.matches('input[type="text"], textarea')) {
        return;
      }
      if (key === 'z' && !event.shiftKey) {
        run(module._tq_editor_undo);
      } else if ((key === 'z' && event.shiftKey) || (key === 'y' && !event.shiftKey)) {
        run(module._tq_editor_redo);
      } else {
        return;
      }
      // Not the browser's undo of a number box's text: the editor has it as a step.
      event.preventDefault();
    });
    show();
    return bar;
  }

  // A knob's gestures as the module takes them: a vertical drag (the knob keeps the pointer until
  // the button is released), the wheel, its keys and a double-click back to the default; Shift
  // for fine steps.
  function wireKnob(module, index, knob) {
    const y = (event) => Math.floor(event.clientY);
    const fine = (event) => (event.shiftKey ? 1 : 0);
    knob.addEventListener('pointerdown', (event) => {
      knob.setPointerCapture(event.pointerId);
      module._tq_knob_press(index, event.button, y(event), fine(event));
    });
    knob.addEventListener('pointermove', (event) => module._tq_knob_drag(index, y(event),
                                                                         fine(event)));
    knob.addEventListener('lostpointercapture', () => module._tq_knob_release(index));
    knob.addEventListener('wheel', (event) => {
      // The wheel turns the knob under the pointer, not the page.
      event.preventDefault();
      module._tq_knob_wheel(index, event.deltaX, event.deltaY, event.deltaMode, fine(event));
    }, { passive: false });
    knob.addEventListener('dblclick', () => module._tq_knob_set_default(index));
    knob.addEventListener('keydown', (event) => {
      const code = KnobKeys[event.key];
      if (code !== undefined && !event.altKey && !event.ctrlKey && !event.metaKey &&
          module._tq_knob_key(index, code) === 1) {
        // Arrow keys stay with the knob instead of scrolling the page.
        event.preventDefault();
      }
    });
    knob.addEventListener('focus', () => module._tq_knob_focus(index, 1));
    knob.addEventListener('blur', () => module._tq_knob_focus(index, 0));
  }

  window.tonquillEditor = { start };
})();
