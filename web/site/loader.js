// The loader's face in the page: draws the dialogs the module's DomDialogHost builds (the same
// templates and texts as the desktop window) inside <section id="loader">, and hands the user's
// input to the module. The loader runs as one long call (tq_loader_run) that waits; everything
// else here only queues input, answers a box or the file picker, and returns.
//
// Each control of a dialog at depth D is the element tq-dD-ID (the main window's Update button is
// #tq-d0-1008). The query's faults=WORDS gives the simulated board its faults, as the words of
// `tonquill sim`'s fault options: ?sim&faults=nack-every; board=WORDS its kind, as the words of
// its board options and link=usb|cable (sim/board_words.h): ?sim&board=device=24,version=1.05.
'use strict';

window.tonquillLoader = (() => {
  // The controls' kinds and flags by their numbers, and the font's sample letters, as the
  // module gives them at start.
  let Kind = null;
  let Flag = null;
  let AverageWidthSample = '';
  const IdNone = -1;

  let module = null;
  const windows = new Map(); // depth -> { frame, surface, controls: Map(id -> {kind, element, focusable}), ... }
  let pickPending = false;

  const elementId = (depth, id) => `tq-d${depth}-${id}`;
  const innermost = () => windows.get(Math.max(...windows.keys()));
  // A window's texts mark their keyboard letter with '&', which the page does not use.
  const plainText = (text) => text.replace(/&(.)/g, '$1');

  // ---- Files: the picker, a drop, the editor's preset ----

  async function putFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    putBytes(file.name, file.lastModified, bytes);
  }

  function putBytes(name, modifiedMs, bytes) {
    const buffer = module._tq_loader_file_buffer(bytes.length);
    module.HEAPU8.set(bytes, buffer);
    tonquillCall(module, 'tq_loader_put_file', null, ['string', 'number'], [name, modifiedMs]);
  }

  const fileInput = document.createElement('input');
  fileInput.type = 'file';
  fileInput.id = 'tq-file-input';
  fileInput.hidden = true;
  fileInput.addEventListener('change', async () => {
    const file = fileInput.files[0];
    const answering = pickPending;
    pickPending = false;
    if (!file) {
      if (answering) {
        tonquillCall(module, 'tq_loader_answer_file', null, ['string', 'number'], ['', 0]);
      }
      return;
    }
    await putFile(file);
    fileInput.value = '';
    if (answering) {
      tonquillCall(module, 'tq_loader_answer_file', null, ['string', 'number'], [file.name, 1]);
    } else {
      // A file given to the page without the window asking: as if it were dropped.
      tonquillCall(module, 'tq_loader_drop', 'number', ['string'], [file.name]);
    }
  });
  // A file other than a preset that the installed app was opened with: as if it were dropped.
  document.addEventListener('tonquill:open-file', async (event) => {
    const { file } = event.detail;
    if (/\.tqp$/i.test(file.name)) return;
    await putFile(file);
    tonquillCall(module, 'tq_loader_drop', 'number', ['string'], [file.name]);
  });
  fileInput.addEventListener('cancel', () => {
    if (pickPending) {
      pickPending = false;
      tonquillCall(module, 'tq_loader_answer_file', null, ['string', 'number'], ['', 0]);
    }
  });

  // ---- Building a window from its template ----

  function open(depth, caption, width, height) {
    const frame = document.createElement(depth === 0 ? 'div' : 'dialog');
    frame.className = 'tq-window';
    frame.id = `tq-d${depth}`;
    frame.setAttribute('role', 'dialog');
    const bar = document.createElement('div');
    bar.className = 'tq-caption';
    const title = document.createElement('span');
    title.id = `tq-d${depth}-caption`;
    title.textContent = caption;
    frame.setAttribute('aria-labelledby', title.id);
    const menu = document.createElement('div');
    menu.className = 'tq-menu';
    bar.append(title, menu);
    const surface = document.createElement('div');
    surface.className = 'tq-surface';
    surface.tabIndex = -1;
    surface.style.width = `${width}px`;
    surface.style.height = `${height}px`;
    frame.append(bar, surface);
    const view = { depth, frame, surface, menu, controls: new Map(), laidOut: [],
                   labelled: false, acceptsDrops: false };
    windows.set(depth, view);

    surface.addEventListener('mousedown', (event) => {
      if (event.button === 0 && event.target === surface) module._tq_loader_press_background();
    });
    frame.addEventListener('keydown', (event) => keyDown(view, event));
    if (depth === 0) {
      document.getElementById('loader').append(frame);
    } else {
      // Escape on a modal dialog is the dialog's Cancel, not the browser's close.
      frame.addEventListener('cancel', (event) => {
        event.preventDefault();
        module._tq_loader_escape();
      });
      document.body.append(frame);
      frame.showModal();
    }
    fitToWidth(view);
  }

  // The controls sit at fixed places: a window wider than the room it has (a phone, a narrow
  // window, a large zoom) is shown smaller as a whole rather than cut or scrolled sideways.
  function fitToWidth(view) {
    view.frame.style.zoom = '';
    const holder = view.depth === 0 ? view.frame.parentElement : document.documentElement;
    const style = getComputedStyle(holder);
    const room = holder.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) -
                 (view.depth === 0 ? 0 : 32);
    const width = view.frame.offsetWidth;
    if (width > room) view.frame.style.zoom = String(room / width);
  }
  window.addEventListener('resize', () => windows.forEach(fitToWidth));

  function keyDown(view, event) {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'Escape' && view.depth === 0) {
      event.preventDefault();
      module._tq_loader_escape();
    } else if (event.key === 'F1') {
      event.preventDefault();
      module._tq_loader_help_key();
    } else if (event.key === 'Enter' && event.target.tagName === 'INPUT' &&
               event.target.type === 'text') {
      // Enter in a field presses the window's default button.
      event.preventDefault();
      for (const [id, control] of view.controls) {
        if (control.kind === Kind.DefaultButton && !control.element.disabled &&
            !control.element.hidden) {
          module._tq_loader_click(id);
          break;
        }
      }
    }
  }

  function place(element, control) {
    element.style.left = `${control.x}px`;
    element.style.top = `${control.y}px`;
    element.style.width = `${control.width}px`;
    element.style.height = `${control.height}px`;
  }

  // A control's elements, after its kind: what is placed, and what takes the focus and the
  // state (the same, but for a radio button's input in its label). None for a kind the page
  // does not draw.
  function createControl(depth, control, view) {
    const { id, kind, text, flags } = control;
    const click = () => module._tq_loader_click(id);
    const make = (tag, className) => {
      const made = document.createElement(tag);
      if (className) made.className = className;
      return made;
    };
    switch (kind) {
      case Kind.GroupBox: {
        const element = make('div', 'tq-group');
        element.setAttribute('role', 'group');
        const legend = make('span', 'tq-legend');
        legend.textContent = text;
        element.append(legend);
        element.setAttribute('aria-label', text);
        return { element };
      }
      case Kind.Radio: {
        const element = make('label', 'tq-radio');
        const focusable = make('input');
        focusable.type = 'radio';
        focusable.name = `tq-d${depth}-group${control.radioGroup}`;
        const caption = make('span');
        caption.textContent = text;
        element.append(focusable, caption);
        // The check mark is the model's: the browser's own moves with the click (the model's
        // redraw may come before a cancelled click's mark would be put back) and a click the
        // window dropped puts back the marks the model holds.
        focusable.addEventListener('click', () => {
          if (!module._tq_loader_click(id)) {
            for (const other of view.controls.values()) {
              if (other.kind === Kind.Radio) other.focusable.checked = other.modelChecked;
            }
          }
        });
        return { element, focusable };
      }
      case Kind.Label: {
        const element = make('div', 'tq-label');
        element.textContent = text;
        if (flags & Flag.ReportsClicks) {
          element.setAttribute('role', 'button');
          element.tabIndex = 0;
          element.addEventListener('click', click);
          element.addEventListener('keydown', (event) => {
            if (event.key === 'Enter' || event.key === ' ') {
              event.preventDefault();
              click();
            }
          });
        }
        return { element };
      }
      case Kind.Icon: {
        const element = make('div', 'tq-icon');
        element.setAttribute('aria-hidden', 'true');
        return { element };
      }
      case Kind.Button:
      case Kind.DefaultButton: {
        const element = make('button');
        element.type = 'button';
        element.textContent = text;
        if (kind === Kind.DefaultButton) element.classList.add('tq-default');
        element.addEventListener('click', click);
        return { element };
      }
      case Kind.DropDown: {
        const element = make('select');
        element.addEventListener('change', () => module._tq_loader_choose(id, element.selectedIndex));
        return { element };
      }
      case Kind.Edit: {
        const element = make('input');
        element.type = 'text';
        element.spellcheck = false;
        element.value = text;
        element.addEventListener('input', () => {
          tonquillCall(module, 'tq_loader_type', 'number', ['number', 'string'],
                       [id, element.value]);
        });
        return { element };
      }
      case Kind.ProgressBar: {
        const element = make('div', 'tq-progress');
        element.setAttribute('role', 'progressbar');
        element.append(make('div', 'tq-progress-fill'));
        return { element };
      }
      default:
        return null;
    }
  }

  // The classes the template's flags give a control's element.
  const FlagClasses = [['PassesPresses', 'tq-passes'], ['LiesBeneath', 'tq-beneath'],
                       ['Wraps', 'tq-wraps'], ['Centred', 'tq-centred'],
                       ['Sunken', 'tq-sunken'], ['Bordered', 'tq-bordered']];

  function addControl(depth, control) {
    const view = windows.get(depth);
    const created = createControl(depth, control, view);
    if (!created) return;
    const { element } = created;
    const focusable = created.focusable ?? element;
    const { id, kind, flags } = control;
    element.classList.add('tq-control');
    for (const [flag, className] of FlagClasses) {
      if (flags & Flag[flag]) element.classList.add(className);
    }
    place(element, control);
    if (kind === Kind.DropDown) element.style.height = '';
    if (id !== IdNone) {
      focusable.id = elementId(depth, id);
      view.controls.set(id, { kind, element, focusable });
    }
    view.laidOut.push({ ...control, element, focusable });
    view.surface.append(element);
  }

  // A list or a field is named by the text beside it on its left, or else above it.
  function labelControls(view) {
    view.labelled = true;
    const texts = view.laidOut.filter((c) => (c.kind === Kind.Label || c.kind === Kind.Radio) &&
                                             c.text.trim() !== '' && !(c.flags & Flag.Sunken));
    for (const control of view.laidOut) {
      if (control.kind !== Kind.DropDown && control.kind !== Kind.Edit) continue;
      let best = null;
      let bestDistance = Infinity;
      for (const text of texts) {
        const besideLeft = text.x + text.width <= control.x + 2 &&
          text.y < control.y + control.height && control.y < text.y + text.height;
        const above = text.y + text.height <= control.y + 2 && text.x < control.x + control.width &&
          control.x < text.x + text.width;
        if (!besideLeft && !above) continue;
        const distance = besideLeft ? control.x - (text.x + text.width) : control.y - (text.y + text.height);
        if (distance < bestDistance) {
          best = text;
          bestDistance = distance;
        }
      }
      if (best) {
        const name = best.kind === Kind.Radio ? best.focusable.nextSibling : best.element;
        name.id = name.id || `${control.focusable.id}-name`;
        control.focusable.setAttribute('aria-labelledby', name.id);
      }
    }
    // A dialog over the window starts with the keyboard on its default button, or its first
    // control; its own initialisation may move it.
    if (view.depth > 0) {
      const first = view.laidOut.find((c) => c.kind === Kind.DefaultButton) ??
        view.laidOut.find((c) => c.focusable.tabIndex >= 0 && c.kind !== Kind.Label);
      first?.focusable.focus();
    }
    // A button named only by "..." chooses the file that the text beside it shows.
    for (const control of view.laidOut) {
      if (control.kind === Kind.Button && control.text === '...') {
        control.element.setAttribute('aria-label', 'Choose a file');
      }
    }
  }

  // ---- Redrawing a control from the model ----

  function controlChanged(depth, id, state) {
    const view = windows.get(depth);
    if (!view.labelled) labelControls(view);
    const control = view.controls.get(id);
    if (!control) return;
    const { kind, element, focusable } = control;
    element.hidden = !state.shown;
    if ('disabled' in focusable) {
      focusable.disabled = !state.enabled;
    } else {
      focusable.setAttribute('aria-disabled', String(!state.enabled));
    }
    element.classList.toggle('tq-disabled', !state.enabled);
    switch (kind) {
      case Kind.Radio:
        element.lastChild.textContent = state.text;
        focusable.checked = state.checked;
        control.modelChecked = state.checked;
        break;
      case Kind.Label:
        if (element.textContent !== state.text) element.textContent = state.text;
        break;
      case Kind.Button:
      case Kind.DefaultButton:
        element.textContent = state.text;
        break;
      case Kind.GroupBox:
        element.firstChild.textContent = state.text;
        break;
      case Kind.DropDown: {
        const same = element.options.length === state.entries.length &&
          state.entries.every((entry, i) => element.options[i].dataset.entry === entry);
        if (!same) {
          element.replaceChildren(...state.entries.map((entry) => {
            const option = document.createElement('option');
            option.dataset.entry = entry;
            // An entry shows on one line.
            option.textContent = entry.replace(/\n/g, ' ');
            return option;
          }));
        }
        element.selectedIndex = state.selection;
        break;
      }
      case Kind.Edit:
        // Setting the text the user has just typed would move the cursor.
        if (element.value !== state.text) element.value = state.text;
        break;
      case Kind.ProgressBar: {
        const span = Math.max(1, state.high - state.low);
        const shown = state.position < state.low ? 0 : (state.position - state.low) / span;
        element.firstChild.style.width = `${Math.min(1, shown) * 100}%`;
        element.setAttribute('aria-valuemin', String(state.low));
        element.setAttribute('aria-valuemax', String(state.high));
        element.setAttribute('aria-valuenow', String(Math.max(state.low, state.position)));
        break;
      }
      default:
        break;
    }
  }

  function menuEntry(depth, command, text) {
    const view = windows.get(depth);
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'tq-menu-entry';
    button.id = `tq-d${depth}-menu-${command}`;
    button.textContent = plainText(text).replace(/\s+/g, ' ');
    button.setAttribute('aria-keyshortcuts', view.menu.childElementCount === 0 ? 'F1' : '');
    button.addEventListener('click', () => module._tq_loader_menu(command));
    view.menu.append(button);
  }

  function acceptDrops(depth, accept) {
    windows.get(depth).acceptsDrops = accept;
  }

  function focus(depth, id) {
    const view = windows.get(depth);
    const target = id === IdNone ? view.surface : view.controls.get(id)?.focusable;
    if (!target) return;
    target.focus();
    // After a rejected value, what the user types next replaces it.
    if (target.select) target.select();
  }

  function busy(depth, isBusy) {
    windows.get(depth).frame.setAttribute('aria-busy', String(isBusy));
    if (depth === 0 && !isBusy && relistPending) relistSoon();
  }

  // ---- Devices that come and go ----

  // A device that came or left: once the browser's changes have settled (a device's ports come
  // one by one), the main window builds its lists again and looks for the board, as its Refresh
  // does; while it is busy or under another window, when it is free again.
  const RelistAfterMs = 300;
  let relistTimer = null;
  let relistPending = false;

  function relistSoon() {
    relistPending = true;
    clearTimeout(relistTimer);
    relistTimer = setTimeout(() => {
      if (module) relistPending = !module._tq_loader_devices_changed();
    }, RelistAfterMs);
  }

  function close(depth) {
    const view = windows.get(depth);
    windows.delete(depth);
    if (view.frame.close) view.frame.close();
    view.frame.remove();
  }

  // ---- Message boxes and the picker ----

  function messageBox(text, caption, choices, defaultResult, refusingResult, icon) {
    const box = document.createElement('dialog');
    box.className = 'tq-box';
    box.setAttribute('role', 'alertdialog');
    box.dataset.icon = ['none', 'warning', 'error'][icon] ?? 'none';
    const title = document.createElement('div');
    title.className = 'tq-caption';
    title.id = 'tq-box-caption';
    title.textContent = caption;
    const message = document.createElement('p');
    message.className = 'tq-box-text';
    message.id = 'tq-box-text';
    message.textContent = text;
    box.setAttribute('aria-labelledby', title.id);
    box.setAttribute('aria-describedby', message.id);
    const buttons = document.createElement('div');
    buttons.className = 'tq-box-buttons';
    const returnFocus = document.activeElement;
    const answer = (result) => {
      box.close();
      box.remove();
      if (returnFocus && returnFocus.isConnected) returnFocus.focus();
      module._tq_loader_answer_box(result);
    };
    let defaultButton = null;
    for (const choice of choices) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = choice.name;
      button.dataset.result = String(choice.result);
      button.addEventListener('click', () => answer(choice.result));
      if (choice.result === defaultResult) defaultButton = button;
      buttons.append(button);
    }
    // Escape (and the browser's close) gives the refusing answer.
    box.addEventListener('cancel', (event) => {
      event.preventDefault();
      answer(refusingResult);
    });
    box.addEventListener('keydown', (event) => event.stopPropagation());
    box.append(title, message, buttons);
    document.body.append(box);
    box.showModal();
    defaultButton?.focus();
  }

  function pickFile() {
    pickPending = true;
    fileInput.click();
  }

  function writePresetDone(ok, resultText) {
    document.dispatchEvent(new CustomEvent('tonquill:write-preset-done', { detail: { ok, resultText } }));
  }

  // ---- The page's side ----

  function listen(section) {
    section.addEventListener('dragover', (event) => {
      if (windows.get(0)?.acceptsDrops && event.dataTransfer.types.includes('Files')) {
        event.preventDefault();
      }
    });
    section.addEventListener('drop', async (event) => {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (!file || !windows.get(0)?.acceptsDrops) return;
      await putFile(file);
      tonquillCall(module, 'tq_loader_drop', 'number', ['string'], [file.name]);
    });
    document.addEventListener('tonquill:devices-changed', relistSoon);
    document.addEventListener('tonquill:write-preset', (event) => {
      const { name, bytes } = event.detail;
      putBytes(name, Date.now(), bytes);
      if (!tonquillCall(module, 'tq_loader_write_preset', 'number', ['string'], [name])) {
        writePresetDone(false, '');
      }
    });
  }

  // The page font's measures, by which the templates' dialog units become pixels.
  function fontMeasures(section) {
    const probe = document.createElement('span');
    probe.className = 'tq-surface tq-measure';
    probe.textContent = AverageWidthSample;
    section.append(probe);
    const { width, height } = probe.getBoundingClientRect();
    probe.remove();
    return [Math.round(width), Math.round(height)];
  }

  async function start(startedModule) {
    module = startedModule;
    ({ kinds: Kind, flags: Flag, averageWidthSample: AverageWidthSample } =
      JSON.parse(module.UTF8ToString(module._tq_loader_constants())));
    module.tqLoaderView = { open, addControl, controlChanged, menuEntry, acceptDrops, focus, busy,
                            close, messageBox, pickFile, writePresetDone };
    const section = document.getElementById('loader');
    section.append(fileInput);
    listen(section);
    const query = new URLSearchParams(location.search);
    const faults = query.get('faults') ?? '';
    const board = query.get('board') ?? '';
    // The window's Exit ends its run; the page opens it again.
    for (;;) {
      const [sampleWidth, lineHeight] = fontMeasures(section);
      const ended = await module.ccall('tq_loader_run', 'number',
                                       ['string', 'string', 'number', 'number'],
                                       [faults, board, sampleWidth, lineHeight], { async: true });
      if (ended !== 0) return;
    }
  }

  return { start };
})();
