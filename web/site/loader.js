// The loader's face in the page: its own layout (the device, the update, the tools) over the
// module's loader session. The session's typed calls that wait run one at a time (ccall with
// async set); the others return at once. What the session shows and asks comes back through
// Module.tqLoaderPage (web/page_loader_view.cpp): status lines, the board, the file, the
// destination, the memory type, the bar, the phases, and questions, answered from a modal
// dialog. The texts of the system come from the module.
//
// The query's faults=WORDS gives the simulated board its faults, as the words of `tonquill sim`'s
// fault options: ?sim&faults=nack-every; board=WORDS its kind, as the words of its board options
// and link=usb|cable (sim/board_words.h): ?sim&board=device=24,version=1.05.
'use strict';

window.tonquillLoader = (() => {
  // The update's phases by name, as the module numbers them; it tells them at start.
  let Phase = null;
  const BusyText = 'The loader is busy with the board: wait until it has finished, or press Stop.';

  let module = null;
  let texts = null;
  let lists = { midiOutputs: [], midiInputs: [], serialPorts: [], choice: null };
  let running = null; // the name of the operation that runs
  let memoryOpen = true;
  let shownDestination = '';
  // A relist the devices' changes asked for, and its timer.
  const relist = { pending: false, timer: null };
  const el = {};

  const call = (name, returnType, argTypes, args) => tonquillCall(module, name, returnType, argTypes, args);
  const json = (name) => JSON.parse(call(name, 'string'));

  // ---- Building the layout ----

  function make(tag, props = {}, children = []) {
    const made = document.createElement(tag);
    for (const [key, value] of Object.entries(props)) {
      if (key === 'text') made.textContent = value;
      else if (key.startsWith('aria-') || key === 'role') made.setAttribute(key, value);
      else made[key] = value;
    }
    made.append(...children);
    return made;
  }

  const button = (id, text, onClick, className = '') => {
    const made = make('button', { id, type: 'button', text, className });
    made.addEventListener('click', onClick);
    return made;
  };

  const labelled = (id, text, control) => make('div', { className: 'ld-field' }, [
    make('label', { htmlFor: id, id: `${id}-label`, text }), control]);

  const plain = (text) => text.replace(/&(.)/g, '$1').replace(/\s+/g, ' ').trim();

  function buildDeviceStep() {
    el.midi = make('input', { type: 'radio', name: 'loader-link', id: 'loader-midi', value: 'midi' });
    el.serial = make('input', { type: 'radio', name: 'loader-link', id: 'loader-serial', value: 'serial' });
    el.midiOut = make('select', { id: 'loader-midi-out' });
    el.midiIn = make('select', { id: 'loader-midi-in' });
    el.serialPort = make('select', { id: 'loader-serial-port' });
    for (const control of [el.midi, el.serial, el.midiOut, el.midiIn, el.serialPort]) {
      control.addEventListener('change', chooseDevice);
    }
    el.refresh = button('loader-refresh', texts.refresh, () => run('tq_loader_refresh'));
    el.badge = make('span', { id: 'loader-sim-badge', className: 'ld-badge', text: texts.simulatedBoard, hidden: true });
    el.board = make('p', { id: 'loader-board', className: 'ld-board' });
    el.midiFields = make('div', { className: 'ld-row' }, [
      labelled('loader-midi-out', 'MIDI output', el.midiOut),
      labelled('loader-midi-in', 'MIDI input', el.midiIn)]);
    el.serialFields = make('div', { className: 'ld-row' }, [
      labelled('loader-serial-port', texts.serial, el.serialPort)]);
    return make('section', { className: 'ld-step', id: 'loader-device-step', 'aria-labelledby': 'loader-device-heading' }, [
      make('h2', { id: 'loader-device-heading', text: 'Device' }),
      make('fieldset', { className: 'ld-link' }, [
        make('legend', { text: 'Connection' }),
        make('label', {}, [el.midi, ` ${texts.midi}`]),
        make('label', {}, [el.serial, ` ${texts.serial}`])]),
      el.midiFields, el.serialFields,
      make('div', { className: 'ld-row' }, [el.refresh]),
      make('div', { className: 'ld-board-box', role: 'group', 'aria-label': 'Board' }, [el.badge, el.board]),
    ]);
  }

  function buildUpdateStep() {
    el.fileInput = make('input', { type: 'file', id: 'loader-file-input', className: 'ld-file-input', tabIndex: -1 });
    el.fileInput.setAttribute('aria-hidden', 'true');
    el.fileInput.addEventListener('change', () => {
      const [file] = el.fileInput.files;
      el.fileInput.value = '';
      if (file) takeFile(file);
    });
    el.pick = button('loader-pick', 'Choose a file…', () => el.fileInput.click());
    el.file = make('p', { id: 'loader-file', className: 'ld-file-name' });
    el.fileError = make('p', { id: 'loader-file-error', className: 'ld-error', role: 'alert' });
    el.drop = make('div', { id: 'loader-drop', className: 'ld-drop' }, [
      make('p', { text: 'Drop a firmware image, sound bank, preset or memory image here' }),
      el.pick, el.file, el.fileError]);
    for (const type of ['dragenter', 'dragover']) {
      el.drop.addEventListener(type, (event) => {
        if (!event.dataTransfer.types.includes('Files')) return;
        event.preventDefault();
        el.drop.classList.add('ld-dropping');
      });
    }
    el.drop.addEventListener('dragleave', () => el.drop.classList.remove('ld-dropping'));
    el.drop.addEventListener('drop', (event) => {
      event.preventDefault();
      el.drop.classList.remove('ld-dropping');
      const [file] = event.dataTransfer.files;
      if (file) takeFile(file);
    });

    el.facts = make('dl', { id: 'loader-facts', className: 'ld-facts' });
    el.destination = make('input', { type: 'text', id: 'loader-destination', spellcheck: false, autocomplete: 'off' });
    el.destination.setAttribute('aria-describedby', 'loader-destination-error');
    el.destination.addEventListener('input', chooseDestination);
    el.destinationError = make('p', { id: 'loader-destination-error', className: 'ld-error', role: 'alert' });
    el.memoryType = make('select', { id: 'loader-memory-type' },
      texts.memoryTypes.map((name, index) => make('option', { value: String(index), text: name })));
    el.memoryType.addEventListener('change', () => call('tq_loader_choose_memory_type', null, ['number'], [el.memoryType.selectedIndex]));
    el.update = button('loader-update', texts.update, update, 'ld-primary');
    el.stop = button('loader-stop', 'Stop', stop, 'ld-stop');
    el.stop.hidden = true;

    el.barName = make('span', { id: 'loader-progress-name', text: 'Update progress' });
    el.barFill = make('div', { className: 'ld-bar-fill' });
    el.bar = make('div', { id: 'loader-progress', className: 'ld-bar', role: 'progressbar',
                           'aria-labelledby': 'loader-progress-name', 'aria-valuemin': '0', 'aria-valuemax': '100' }, [el.barFill]);
    el.barText = make('p', { id: 'loader-progress-text', className: 'ld-bar-text' });
    el.barBox = make('div', { id: 'loader-progress-box', className: 'ld-bar-box', hidden: true }, [el.barName, el.bar, el.barText]);
    el.status = make('p', { id: 'loader-status', className: 'ld-status' });
    el.result = make('p', { id: 'loader-result', className: 'ld-result', role: 'status' });
    el.log = make('div', { id: 'loader-log', className: 'ld-log', role: 'log', 'aria-label': 'Status lines', tabIndex: 0 });
    return make('section', { className: 'ld-step', id: 'loader-update-step', 'aria-labelledby': 'loader-update-heading' }, [
      make('h2', { id: 'loader-update-heading', text: 'Update' }),
      el.fileInput, el.drop, el.facts,
      make('div', { className: 'ld-row' }, [
        make('div', { className: 'ld-field' }, [
          make('label', { htmlFor: 'loader-destination', id: 'loader-destination-label', text: texts.destination }),
          el.destination, el.destinationError]),
        labelled('loader-memory-type', 'Memory type', el.memoryType)]),
      make('div', { className: 'ld-row' }, [el.update, el.stop]),
      el.barBox, el.status, el.result,
      make('h3', { id: 'loader-log-heading', text: 'Status lines' }), el.log,
    ]);
  }

  function buildTools() {
    el.reboot = button('loader-reboot', texts.reboot, reboot);
    el.rebootLine = make('p', { id: 'loader-reboot-line', role: 'status' });
    el.about = button('loader-about', plain(texts.about), openAbout);
    el.busyNote = make('p', { id: 'loader-busy-note', className: 'ld-note', role: 'status' });
    return make('section', { className: 'ld-step', id: 'loader-tools', 'aria-labelledby': 'loader-tools-heading' }, [
      make('h2', { id: 'loader-tools-heading', text: 'Tools' }),
      make('div', { className: 'ld-row' }, [el.reboot, el.about]), el.rebootLine, el.busyNote]);
  }

  // ---- What the session shows ----

  function devices(listed) {
    lists = listed;
    const fill = (select, names) => {
      select.replaceChildren(...names.map((name, index) => make('option', { value: name.replace(/\n/g, ' '), text: name.replace(/\n/g, ' ') })));
    };
    fill(el.midiOut, lists.midiOutputs);
    fill(el.midiIn, lists.midiInputs);
    fill(el.serialPort, lists.serialPorts);
    const { choice } = lists;
    const serial = choice ? choice.serial : lists.midiOutputs.length === 0 && lists.serialPorts.length > 0;
    el.serial.checked = serial;
    el.midi.checked = !serial;
    if (choice) {
      el.midiOut.selectedIndex = choice.midiOutput;
      el.midiIn.selectedIndex = choice.midiInput;
      el.serialPort.selectedIndex = choice.serialEntry;
    }
    showLinkFields();
  }

  function showLinkFields() {
    el.midiFields.hidden = el.serial.checked;
    el.serialFields.hidden = !el.serial.checked;
    // The plain badge whenever the board in use is the page's own.
    const simulated = texts.simulatedBoard;
    el.badge.hidden = !(el.serial.checked
      ? (lists.serialPorts[el.serialPort.selectedIndex] ?? '').endsWith(`(${simulated})`)
      : lists.midiOutputs[el.midiOut.selectedIndex] === simulated);
  }

  // What comes after every packet (the address line, the bar) is drawn a few times a second:
  // drawing it after each would keep the page's thread busy with layouts nobody can read.
  const PaintEveryMs = 200;
  let paintTimer = null;
  function paintSoon() {
    paintTimer ??= setTimeout(() => {
      paintTimer = null;
      showPendingAddress();
      drawBar();
    }, PaintEveryMs);
  }

  // Within a download the address line comes after every packet: the status line shows the
  // latest when painted (the last before the phase's end always), the log keeps the phase's first.
  let loggedPhase = null;
  let pendingAddress = null;
  function status(text, shownIn) {
    const continues = shownIn === Phase.Download && loggedPhase === Phase.Download;
    if (continues) {
      pendingAddress = text;
      paintSoon();
      return;
    }
    showPendingAddress();
    loggedPhase = shownIn;
    showStatus(text);
    if (text !== '') {
      el.log.append(make('p', { text }));
      while (el.log.childElementCount > 200) el.log.firstChild.remove();
    }
  }

  function showPendingAddress() {
    if (pendingAddress === null) return;
    showStatus(pendingAddress);
    pendingAddress = null;
  }

  // The same lines shown again (each check shows the file's state) are no news.
  function showStatus(text) {
    if (el.status.textContent !== text) el.status.textContent = text;
  }

  function show(what, text) {
    if (what === 'board') {
      if (el.board.textContent !== text) el.board.textContent = text;
    }
    else if (what === 'file') el.file.textContent = text;
    else if (what === 'destination') {
      shownDestination = text;
      el.destination.value = text;
      showDestinationRefusal('');
    }
  }

  function memoryType(index, open) {
    if (index >= 0) el.memoryType.selectedIndex = index;
    if (open >= 0) {
      memoryOpen = !!open;
      el.memoryType.disabled = !memoryOpen || running !== null;
    }
  }

  // The bar's figures: shown or hidden at once, its position when painted.
  const shownBar = { shown: false, low: 0, high: 0, position: 0, since: 0, phase: null };
  function bar(shown, low, high, position) {
    const showing = shown !== shownBar.shown;
    Object.assign(shownBar, { shown, low, high, position });
    if (showing) drawBar();
    else paintSoon();
  }

  function drawBar() {
    el.barBox.hidden = !shownBar.shown;
    if (!shownBar.shown) return;
    const span = Math.max(1, shownBar.high - shownBar.low);
    const done = Math.min(1, Math.max(0, (shownBar.position - shownBar.low) / span));
    const percent = Math.floor(done * 100);
    el.barFill.style.transform = `scaleX(${done})`;
    const parts = [`${percent} %`];
    const hex = (n) => `0x${n.toString(16).toUpperCase()}`;
    if (shownBar.phase === Phase.Download) {
      parts.push(`${hex(shownBar.position - shownBar.low)} of ${hex(span + 1)} words`);
      const seconds = (performance.now() - shownBar.since) / 1000;
      if (done > 0.02 && seconds > 1) parts.push(`about ${Math.ceil(seconds * (1 - done) / done)} s left`);
    } else if (shownBar.phase === Phase.Erasure) {
      parts.push(`${shownBar.position - shownBar.low} of ${span} sectors erased`);
    } else if (shownBar.phase === Phase.RestartWait) {
      parts.push(`${Math.max(0, shownBar.high - shownBar.position)} s left`);
    }
    const line = parts.join(' · ');
    el.barText.textContent = line;
    el.bar.setAttribute('aria-valuenow', String(percent));
    el.bar.setAttribute('aria-valuetext', line);
  }

  function phaseChanged(next) {
    shownBar.phase = next;
    shownBar.since = performance.now();
  }

  function transfer(isRunning) {
    el.drop.classList.toggle('ld-transfer', isRunning);
  }

  // ---- Questions, as modal dialogs ----

  function ask(question) {
    const box = make('dialog', { className: 'tq-box', role: 'alertdialog', 'aria-labelledby': 'loader-question-caption',
                                 'aria-describedby': 'loader-question-text' });
    box.dataset.icon = ['none', 'warning', 'error'][question.icon] ?? 'none';
    const returnFocus = document.activeElement;
    const answer = (result) => {
      box.close();
      box.remove();
      if (returnFocus?.isConnected && !returnFocus.disabled) returnFocus.focus();
      call('tq_loader_answer', null, ['number'], [result]);
    };
    const buttons = question.choices.map((choice) => {
      const made = button('', choice.name, () => answer(choice.result));
      made.removeAttribute('id');
      made.dataset.result = String(choice.result);
      return made;
    });
    // Escape gives the refusing answer.
    box.addEventListener('cancel', (event) => {
      event.preventDefault();
      answer(question.refusingResult);
    });
    box.append(make('h2', { className: 'tq-caption', id: 'loader-question-caption', text: question.caption }),
               make('p', { className: 'tq-box-text', id: 'loader-question-text', text: question.text }),
               make('div', { className: 'tq-box-buttons' }, buttons));
    document.body.append(box);
    box.showModal();
    buttons[question.choices.findIndex((choice) => choice.result === question.defaultResult)]?.focus();
  }

  // ---- The user's requests ----

  // Runs one of the session's operations that wait; null, saying so, while another one runs.
  async function run(name, argTypes = [], args = []) {
    if (running) {
      sayBusy();
      return null;
    }
    running = name;
    setBusy(true);
    try {
      return await module.ccall(name, 'number', argTypes, args, { async: true });
    } finally {
      running = null;
      setBusy(false);
      if (relist.pending) relistSoon();
    }
  }

  const transferring = () => running === 'tq_loader_update' || running === 'tq_loader_write_file';

  function setBusy(busy) {
    el.section.dataset.busy = String(busy);
    for (const control of [el.midi, el.serial, el.midiOut, el.midiIn, el.serialPort, el.refresh, el.pick,
                           el.destination, el.update, el.reboot, el.about]) {
      control.disabled = busy;
    }
    el.memoryType.disabled = busy || !memoryOpen;
    el.drop.classList.toggle('ld-busy', busy);
    el.stop.hidden = !transferring();
    if (!busy) el.busyNote.textContent = '';
  }

  function sayBusy() {
    el.busyNote.textContent = BusyText;
  }

  function chooseDevice() {
    showLinkFields();
    if (el.serial.checked && lists.serialPorts.length === 0) return;
    if (!el.serial.checked && (lists.midiOutputs.length === 0 || lists.midiInputs.length === 0)) return;
    run('tq_loader_choose_device', ['number', 'number', 'number', 'number'],
        [el.serial.checked ? 1 : 0, el.midiOut.selectedIndex, el.midiIn.selectedIndex, el.serialPort.selectedIndex]);
  }

  function showDestinationRefusal(refusal) {
    el.destinationError.textContent = refusal;
    el.destination.setAttribute('aria-invalid', String(refusal !== ''));
  }

  function chooseDestination() {
    // The session's destination is fixed while it works.
    if (running) {
      el.destination.value = shownDestination;
      sayBusy();
      return;
    }
    showDestinationRefusal(call('tq_loader_choose_destination', 'string', ['string'], [el.destination.value]));
  }

  // A file the browser hands over: its bytes into the module's store, then chosen. One the
  // browser cannot read (over 2 GB, a folder) is said to be so.
  async function takeFile(file) {
    if (running) {
      sayBusy();
      return;
    }
    el.fileError.textContent = '';
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      el.fileError.textContent = `The browser cannot read "${file.name}" (${error.name}): a folder, or a file ` +
        'over 2 GB, cannot be given to the page. Choose a file.';
      return;
    }
    putBytes(file.name, file.lastModified, bytes);
    await run('tq_loader_choose_file', ['string'], [file.name]);
    showFacts();
  }

  function putBytes(name, modifiedMs, bytes) {
    const buffer = module._tq_loader_file_buffer(bytes.length);
    module.HEAPU8.set(bytes, buffer);
    call('tq_loader_put_file', null, ['string', 'number'], [name, modifiedMs]);
  }

  const KindNames = { firmware: 'Firmware image', preset: 'Preset', bank: 'Sound bank or table', data: 'Memory image' };
  function showFacts() {
    const facts = json('tq_loader_file_facts');
    if (!facts) {
      el.facts.replaceChildren();
      return;
    }
    const rows = [['Kind', KindNames[facts.kind] + (facts.version ? ` ${facts.version}` : '')],
                  ['Size', `0x${facts.words.toString(16).toUpperCase()} words`],
                  ['Proposed address', el.destination.value],
                  ['Memory type', el.memoryType.selectedOptions[0]?.textContent ?? '']];
    if (facts.selection) rows.push(['Bank and program', `bank ${facts.selection.bank}, program ${facts.selection.program}`]);
    el.facts.replaceChildren(...rows.flatMap(([name, value]) => [make('dt', { text: name }), make('dd', { text: value })]));
  }

  function showResult() {
    const result = json('tq_loader_result');
    el.result.textContent = result.status;
    el.result.dataset.written = String(result.written);
    return result;
  }

  async function update() {
    el.result.textContent = '';
    const ended = await run('tq_loader_update');
    if (ended === 3) {
      showDestinationRefusal(call('tq_loader_choose_destination', 'string', ['string'], [el.destination.value]));
      el.destination.focus();
    } else if (ended === 0) {
      showResult();
    }
  }

  function stop() {
    call('tq_loader_stop', 'number');
  }

  async function reboot() {
    el.rebootLine.textContent = '';
    if (await run('tq_loader_reboot') === 0 && json('tq_loader_result').rebootSent) {
      el.rebootLine.textContent = 'Reboot request sent to the board.';
    }
  }

  // The editor's or the library's preset, written as an Update of its own; the page is told how
  // it ended.
  // `from` names the asker, told back with the end.
  async function writePreset({ name, bytes, from }) {
    const done = (ok, resultText) => document.dispatchEvent(
      new CustomEvent('tonquill:write-preset-done', { detail: { ok, resultText, from } }));
    if (running) {
      sayBusy();
      done(false, BusyText);
      return;
    }
    putBytes(name, Date.now(), bytes);
    el.result.textContent = '';
    await run('tq_loader_write_file', ['string'], [name]);
    showFacts();
    const result = showResult();
    done(result.written, result.status);
  }

  // ---- About ----

  function openAbout() {
    const field = make('input', { type: 'text', id: 'loader-packet-size', inputMode: 'numeric',
                                  value: String(call('tq_loader_packet_size', 'number')) });
    field.setAttribute('aria-describedby', 'loader-packet-size-error');
    const fieldError = make('p', { id: 'loader-packet-size-error', className: 'ld-error', role: 'alert' });
    const identity = make('p', { id: 'loader-identity', className: 'ld-identity', role: 'status' });
    const box = make('dialog', { id: 'loader-about-box', className: 'ld-about', 'aria-labelledby': 'loader-about-caption' });
    const query = button('loader-identity-query', 'Query the board\'s identity', async () => {
      query.disabled = true;
      identity.textContent = '';
      box.dataset.busy = 'true';
      if (await run('tq_loader_query_identity') === 0) {
        const found = json('tq_loader_identity');
        identity.textContent = found.text;
        field.value = String(call('tq_loader_packet_size', 'number'));
      }
      box.dataset.busy = 'false';
      query.disabled = false;
    });
    const close = () => {
      box.close();
      box.remove();
      el.about.focus();
    };
    const ok = button('loader-about-ok', 'OK', () => {
      const refusal = call('tq_loader_set_packet_size', 'string', ['string'], [field.value]);
      fieldError.textContent = refusal;
      field.setAttribute('aria-invalid', String(refusal !== ''));
      if (refusal) field.focus();
      else close();
    }, 'ld-primary');
    box.addEventListener('cancel', (event) => {
      event.preventDefault();
      if (!running) close();
    });
    box.append(make('h2', { className: 'tq-caption', id: 'loader-about-caption', text: texts.aboutCaption }),
               ...texts.aboutLines.map((line) => make('p', { text: line })),
               make('div', { className: 'ld-field' }, [make('label', { htmlFor: field.id, text: texts.packetSize }), field, fieldError]),
               make('div', { className: 'ld-row' }, [query]), identity,
               make('div', { className: 'tq-box-buttons' }, [ok]));
    document.body.append(box);
    box.showModal();
    ok.focus();
  }

  // ---- Devices that come and go ----

  // Once the browser's changes have settled (a device's ports come one by one), the lists are
  // built again and the board looked for; while the loader is busy, once it is free.
  const RelistAfterMs = 300;
  function relistSoon() {
    relist.pending = true;
    clearTimeout(relist.timer);
    relist.timer = setTimeout(() => {
      if (running) return;
      relist.pending = false;
      run('tq_loader_refresh');
    }, RelistAfterMs);
  }

  // ---- The start ----

  function listen() {
    document.addEventListener('tonquill:devices-changed', relistSoon);
    document.addEventListener('tonquill:write-preset', (event) => writePreset(event.detail));
    document.addEventListener('tonquill:open-file', (event) => takeFile(event.detail.file));
    // Escape is the Stop too, as in the loader's window, while no dialog is over the page.
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && transferring() && !document.querySelector('dialog[open]')) {
        event.preventDefault();
        stop();
      }
    });
    // A reload or a closed tab in the middle of a transfer would leave the board half written.
    window.addEventListener('beforeunload', (event) => {
      if (!transferring()) return;
      event.preventDefault();
      event.returnValue = '';
    });
  }

  async function start(startedModule) {
    module = startedModule;
    const query = new URLSearchParams(location.search);
    if (call('tq_loader_open', 'number', ['string', 'string'], [query.get('faults') ?? '', query.get('board') ?? '']) !== 0) {
      return;
    }
    texts = json('tq_loader_texts');
    Phase = json('tq_loader_phases');
    shownBar.phase = Phase.None;
    module.tqLoaderPage = { status, show, memoryType, bar, phase: phaseChanged, transfer, ask, devices };
    el.section = document.getElementById('loader');
    el.section.replaceChildren(buildDeviceStep(), buildUpdateStep(), buildTools());
    listen();
    await run('tq_loader_start');
  }

  return { start };
})();
