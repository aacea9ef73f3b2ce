// The preset library in the page: named presets kept in the browser, each with its name, its .TQP
// bytes and when it was kept. They are kept in IndexedDB, where a record holds all three and a
// rename or an undone delete is one transaction; the origin's private file system would hold the
// bytes alone, with the name and time in a file beside them. Whether a file is a preset is the
// editor's reader's word, through the module; the editor's preset comes as its Save makes it.
// "Open in editor" and "Write to board" hand a preset to the editor ('tonquill:load-preset') and
// to the loader ('tonquill:write-preset'). Several presets leave as one zip archive
// (zip_archive.js): a browser asks before it lets a page start a second download, and a zip is
// one.
'use strict';

(() => {
  const Extension = '.TQP';
  const ArchiveName = 'presets.zip';

  function element(tag, attributes = {}, text = '') {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      made.setAttribute(name, value);
    }
    made.textContent = text;
    return made;
  }

  // ---- The browser's store: records { id, name, bytes, keptAt } ----

  const settled = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

  async function openStore() {
    const opening = indexedDB.open('tonquill-library', 1);
    opening.onupgradeneeded = () => {
      opening.result.createObjectStore('presets', { keyPath: 'id', autoIncrement: true });
    };
    const database = await settled(opening);
    // The requests `work` makes, in one transaction: their results once it is done, none if
    // it fails.
    const transaction = (mode, work) => new Promise((resolve, reject) => {
      const run = database.transaction('presets', mode);
      const requests = work(run.objectStore('presets'));
      run.oncomplete = () => resolve(requests.map((request) => request.result));
      run.onabort = () => reject(run.error);
    });
    return {
      all: async () => (await transaction('readonly', (store) => [store.getAll()]))[0],
      // New records get their ids; those with an id replace theirs.
      put: (records) => transaction('readwrite', (store) => records.map((r) => store.put(r))),
      remove: (ids) => transaction('readwrite', (store) => ids.map((id) => store.delete(id))),
    };
  }

  // ---- Names ----

  // Trimmed, runs of white space one space.
  const cleanName = (text) => text.trim().replace(/\s+/g, ' ');
  // Names differ by more than their case, so that their files differ on every disk.
  const nameKey = (name) => name.toLocaleLowerCase();

  // The name itself when it is free, else with the first free number after it: "pad (2)".
  function freeName(name, taken) {
    let candidate = name;
    for (let number = 2; taken.has(nameKey(candidate)); number += 1) {
      candidate = `${name} (${number})`;
    }
    return candidate;
  }

  // A file's name without its extension.
  const nameOfFile = (fileName) => cleanName(fileName.replace(/\.tqp$/i, '')) || 'preset';

  // A name as a file name that every system takes: no folder separators or characters that
  // Windows refuses, no trailing dot or space, none of its device names; with the extension.
  function fileNameOf(name) {
    let stem = name.replace(/[<>:"/\\|?*\u0000-\u001f\u007f]/g, '_').replace(/[. ]+$/, '');
    if (/^(con|prn|aux|nul|com\d|lpt\d)(\.|$)/i.test(stem)) {
      stem = `_${stem}`;
    }
    stem ||= 'preset';
    return /\.tqp$/i.test(stem) ? stem : stem + Extension;
  }

  function download(name, blob) {
    const link = element('a', { download: name, hidden: '' });
    link.href = URL.createObjectURL(blob);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // ---- The library's view ----

  function buildView(section) {
    const title = element('h2', { id: 'library-title' }, 'Preset Library');
    section.setAttribute('aria-labelledby', 'library-title');

    const keepForm = element('form', { class: 'library-keep', 'aria-label': 'Keep' });
    const keepName = element('input', { type: 'text', id: 'library-keep-name',
                                        autocomplete: 'off' });
    const keepButton = element('button', { type: 'submit', id: 'library-keep' },
                               'Keep the editor\'s preset');
    keepForm.append(element('label', { for: 'library-keep-name' }, 'Name'), keepName, keepButton);

    const dropZone = element('div', { class: 'library-drop', id: 'library-drop' });
    const importButton = element('button', { type: 'button', id: 'library-import' },
                                 'Import .TQP files');
    const picker = element('input', { type: 'file', id: 'library-files', multiple: '',
                                      accept: '.tqp,.TQP', hidden: '', tabindex: -1 });
    dropZone.append(importButton, element('span', {}, 'or drop them here'), picker);

    const statusLine = element('p', { class: 'library-status' });
    const status = element('span', { id: 'library-status', role: 'status' });
    const undoButton = element('button', { type: 'button', id: 'library-undo', hidden: '' },
                               'Undo');
    statusLine.append(status, undoButton);

    const exportTools = element('div', { class: 'library-tools' });
    const exportSelected = element('button', { type: 'button', id: 'library-export-selected' },
                                   'Export selected');
    const exportAll = element('button', { type: 'button', id: 'library-export-all' },
                              'Export all');
    exportTools.append(exportSelected, exportAll);

    const empty = element('p', { id: 'library-empty' },
                          'No presets kept yet: keep the editor\'s, or import .TQP files.');
    // Busy until the store's presets are drawn.
    const list = element('ul', { id: 'library-list', class: 'library-list',
                                 'aria-labelledby': 'library-title', 'aria-busy': 'true' });
    section.append(title, keepForm, dropZone, statusLine, exportTools, empty, list);
    return { keepForm, keepName, keepButton, dropZone, importButton, picker, status, undoButton,
             exportSelected, exportAll, empty, list };
  }

  const keptFormat = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium',
                                                          timeStyle: 'short' });

  // One preset's row: its selection box with its name, when it was kept, and what can be done
  // with it; `actions` by their data-action.
  function presetRow(preset, selected) {
    const row = element('li', { class: 'library-preset', 'data-id': preset.id });
    const nameId = `library-name-${preset.id}`;
    const choose = element('label', { class: 'library-choose' });
    const box = element('input', { type: 'checkbox', 'data-action': 'select' });
    box.checked = selected;
    choose.append(box, element('span', { class: 'library-name', id: nameId }, preset.name));
    const kept = element('time', { class: 'library-kept',
                                   datetime: new Date(preset.keptAt).toISOString() },
                         `kept ${keptFormat.format(preset.keptAt)}`);
    const actions = element('div', { class: 'library-actions', role: 'group',
                                     'aria-labelledby': nameId });
    for (const [action, text] of [['open', 'Open in editor'], ['write', 'Write to board'],
                                  ['rename', 'Rename'], ['delete', 'Delete']]) {
      actions.append(element('button', { type: 'button', 'data-action': action }, text));
    }
    row.append(choose, kept, actions);
    return row;
  }

  // The row's name as a text box with Save and Cancel; Enter saves, Escape cancels.
  function renameForm(row, preset, rename, cancel) {
    const form = element('form', { class: 'library-rename' });
    const box = element('input', { type: 'text', 'aria-label': `New name for ${preset.name}`,
                                   autocomplete: 'off' });
    box.value = preset.name;
    const cancelButton = element('button', { type: 'button' }, 'Cancel');
    form.append(box, element('button', { type: 'submit' }, 'Save name'), cancelButton);
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      rename(box.value);
    });
    cancelButton.addEventListener('click', cancel);
    box.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        cancel();
      }
    });
    row.querySelector('.library-choose').replaceWith(form);
    box.focus();
    box.select();
  }

  // ---- The library ----

  async function start(module, section) {
    const view = buildView(section);
    let presets = [];
    const selected = new Set();
    let undo = null; // what Undo puts back: the deleted records

    const say = (text, undoWith = null) => {
      view.status.textContent = text;
      undo = undoWith;
      view.undoButton.hidden = !undo;
    };
    const takenNames = (exceptId = null) => new Set(
      presets.filter((p) => p.id !== exceptId).map((p) => nameKey(p.name)));
    const byId = (id) => presets.find((p) => p.id === id);

    // Draws the list from `presets`; then gives the focus to `focus` (a row's action, by id).
    const draw = (focus = null) => {
      view.list.replaceChildren(...presets.map((p) => presetRow(p, selected.has(p.id))));
      view.empty.hidden = presets.length > 0;
      view.exportAll.disabled = presets.length === 0;
      view.exportSelected.disabled = selected.size === 0;
      view.list.removeAttribute('aria-busy');
      if (focus) {
        view.list.querySelector(`[data-id="${focus.id}"] [data-action="${focus.action}"]`)
          ?.focus();
      }
    };

    let store;
    try {
      store = await openStore();
    } catch (error) {
      say(`This browser keeps no presets for the page (${error?.message ?? error}).`);
      for (const control of [view.keepButton, view.importButton, view.exportAll,
                             view.exportSelected]) {
        control.disabled = true;
      }
      return;
    }
    // The store's presets in the order of their names; the selection of those still there.
    const reload = async (focus = null) => {
      presets = (await store.all()).sort((a, b) => a.name.localeCompare(b.name, undefined,
                                                                        { numeric: true }));
      for (const id of selected) {
        if (!byId(id)) selected.delete(id);
      }
      draw(focus);
    };
    // The page open in other tabs keeps one library with this one: each shows a change made in
    // another, so that none renames or puts back a preset on what it showed before.
    const others = new BroadcastChannel('tonquill-library');
    others.addEventListener('message', () => reload());
    // Writes records, then shows the store as it is, also when the browser refused them, and
    // only then says what happened, so the line never speaks of a list not shown yet; whether
    // the browser took them.
    const change = async (work, doneText, undoWith = null) => {
      let done = true;
      let refusal = '';
      try {
        await work();
        others.postMessage('changed');
      } catch (error) {
        done = false;
        refusal = `The browser did not keep the change (${error?.message ?? error}).`;
      }
      await reload();
      if (done) say(doneText, undoWith);
      else say(refusal);
      return done;
    };

    // Keep: the editor's preset, its bytes as its Save makes them, under the name given.
    view.keepForm.addEventListener('submit', async (event) => {
      event.preventDefault();
      const typed = view.keepName.value;
      const name = cleanName(typed);
      if (!name) {
        say('Give the preset a name to keep it under.');
      } else if (takenNames().has(nameKey(name))) {
        say(`"${name}" is in the library already: give another name.`);
      } else {
        const at = module._tq_editor_file_bytes();
        const bytes = module.HEAPU8.slice(at, at + module._tq_library_preset_size());
        if (await change(() => store.put([{ name, bytes, keptAt: Date.now() }]),
                         `Kept "${name}".`) && view.keepName.value === typed) {
          // Unless the user has typed the next name meanwhile.
          view.keepName.value = '';
        }
      }
    });

    // Import: every file the editor's reader takes is kept whole under its name, made free;
    // the others are named, none kept. The reader looks at the first bytes only, so a large
    // file that is no preset is not read whole.
    const readableSize = module._tq_library_readable_size();
    const isPreset = (head) => {
      const at = module._tq_library_buffer(head.length);
      module.HEAPU8.set(head, at);
      return module._tq_library_is_preset(at, head.length) === 1;
    };
    const importFiles = async (files) => {
      const taken = takenNames();
      const records = [];
      const unreadable = [];
      const refused = [];
      for (const file of files) {
        let bytes = null;
        try {
          if (isPreset(new Uint8Array(await file.slice(0, readableSize).arrayBuffer()))) {
            bytes = new Uint8Array(await file.arrayBuffer());
          }
        } catch {
          unreadable.push(file.name);
          continue;
        }
        if (!bytes) {
          refused.push(file.name);
          continue;
        }
        const name = freeName(nameOfFile(file.name), taken);
        taken.add(nameKey(name));
        records.push({ name, bytes, keptAt: Date.now() });
      }
      const lines = [];
      if (records.length > 0) lines.push(`Imported: ${records.map((r) => r.name).join(', ')}.`);
      if (refused.length > 0) lines.push(`Not imported, not preset files: ${refused.join(', ')}.`);
      if (unreadable.length > 0) {
        lines.push(`Not imported, the browser could not read them: ${unreadable.join(', ')}.`);
      }
      await change(() => store.put(records), lines.join(' '));
    };
    view.importButton.addEventListener('click', () => view.picker.click());
    view.picker.addEventListener('change', () => {
      const files = [...view.picker.files];
      view.picker.value = '';
      if (files.length > 0) importFiles(files);
    });
    section.addEventListener('dragover', (event) => {
      if (event.dataTransfer?.types.includes('Files')) {
        event.preventDefault();
        view.dropZone.classList.add('library-drop-over');
      }
    });
    section.addEventListener('dragleave', () => view.dropZone.classList.remove('library-drop-over'));
    section.addEventListener('drop', (event) => {
      view.dropZone.classList.remove('library-drop-over');
      if (event.dataTransfer?.files.length > 0) {
        event.preventDefault();
        importFiles([...event.dataTransfer.files]);
      }
    });

    // Export: the chosen presets' bytes as kept; one as its file, more in one archive.
    const exportPresets = (chosen) => {
      const taken = new Set();
      const files = chosen.map((preset) => {
        const stem = fileNameOf(preset.name).slice(0, -Extension.length);
        const name = fileNameOf(freeName(stem, taken));
        taken.add(nameKey(name.slice(0, -Extension.length)));
        return { name, bytes: preset.bytes, time: preset.keptAt };
      });
      if (files.length === 1) {
        download(files[0].name, new Blob([files[0].bytes], { type: 'application/octet-stream' }));
      } else {
        download(ArchiveName, window.tonquillZipArchive(files));
      }
      say(`Exported: ${files.map((f) => f.name).join(', ')}.`);
    };
    view.exportSelected.addEventListener('click', () => {
      exportPresets(presets.filter((p) => selected.has(p.id)));
    });
    view.exportAll.addEventListener('click', () => exportPresets(presets));

    view.undoButton.addEventListener('click', async () => {
      const records = undo;
      await change(() => store.put(records),
                   `Put back: ${records.map((r) => r.name).join(', ')}.`);
      view.list.querySelector(`[data-id="${records[0].id}"] [data-action="delete"]`)?.focus();
    });

    const actions = {
      select(preset, control) {
        if (control.checked) selected.add(preset.id);
        else selected.delete(preset.id);
        view.exportSelected.disabled = selected.size === 0;
      },
      open(preset) {
        const name = fileNameOf(preset.name);
        document.dispatchEvent(new CustomEvent('tonquill:load-preset', {
          detail: { name, bytes: preset.bytes.slice() } }));
        say(`Opened "${preset.name}" in the editor.`);
        document.dispatchEvent(new CustomEvent('tonquill:show-tab', { detail: { tab: 'editor' } }));
      },
      write(preset) {
        say(`Writing "${preset.name}" to the board ...`);
        document.dispatchEvent(new CustomEvent('tonquill:write-preset', {
          detail: { name: fileNameOf(preset.name), bytes: preset.bytes.slice(), from: 'library' } }));
      },
      rename(preset, control) {
        const row = control.closest('li');
        const back = () => draw({ id: preset.id, action: 'rename' });
        renameForm(row, preset, async (text) => {
          const name = cleanName(text);
          if (!name) {
            say('A preset needs a name.');
          } else if (takenNames(preset.id).has(nameKey(name))) {
            say(`"${name}" is in the library already: give another name.`);
          } else if (name === preset.name) {
            back();
          } else {
            await change(() => store.put([{ ...preset, name }]),
                         `Renamed "${preset.name}" to "${name}".`);
            back();
          }
        }, back);
      },
      async delete(preset) {
        await change(() => store.remove([preset.id]), `Deleted "${preset.name}".`, [preset]);
        view.undoButton.focus();
      },
    };
    view.list.addEventListener('click', (event) => {
      const control = event.target.closest('[data-action]');
      const preset = control && byId(Number(control.closest('li').dataset.id));
      if (preset && control.dataset.action !== 'select') actions[control.dataset.action](preset, control);
    });
    view.list.addEventListener('change', (event) => {
      const control = event.target.closest('[data-action="select"]');
      const preset = control && byId(Number(control.closest('li').dataset.id));
      if (preset) actions.select(preset, control);
    });

    // The loader's result line for a write the library asked for.
    document.addEventListener('tonquill:write-preset-done', (event) => {
      if (event.detail?.from === 'library') {
        say(event.detail?.resultText || 'The preset was not written to the board.');
      }
    });

    await reload();
  }

  window.tonquillLibrary = { start };
})();
