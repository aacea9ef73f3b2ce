// The page's devices, before the module starts: MIDI access asked for once (with system
// exclusive messages, which a board's protocol needs), the serial ports this page may use, and
// the button that lets the user add one (the browser's chooser needs a click). What this
// browser cannot do, or what the user refused, is said in #support-notice. The module's
// adapters (web_midi.js, web_serial.js) read window.tonquillDevices; a change of the devices
// is told on document as 'tonquill:devices-changed'. With `?sim` in the page's address the
// browser is asked for nothing: the lists hold the simulated board alone.
'use strict';

window.tonquillDevices = (() => {
  const devices = {midi: null, serialPorts: [], ready: null};
  const simulatedOnly = new URLSearchParams(location.search).has('sim');
  // The page's one-file copy, opened from the disk.
  const fromFile = location.protocol === 'file:';
  const notice = document.getElementById('support-notice');
  // The texts above the serial chooser's button, whenever they come.
  const texts = notice.appendChild(document.createElement('div'));
  const changed = () => document.dispatchEvent(new CustomEvent('tonquill:devices-changed'));
  const say = (text) => {
    const line = document.createElement('p');
    line.textContent = text;
    texts.append(line);
    return line;
  };

  const hasMidi = typeof navigator.requestMIDIAccess === 'function';
  const hasSerial = typeof navigator.serial === 'object' && navigator.serial !== null;

  function sayWhatIsMissing() {
    const missing = [hasMidi ? null : 'Web MIDI', hasSerial ? null : 'Web Serial']
        .filter((name) => name !== null);
    if (missing.length === 0) {
      return;
    }
    say(`This browser offers no ${missing.join(' and no ')}, so it cannot reach a board on a ` +
        'cable' + (missing.length === 1 ? ` through ${missing[0]}` : '') + '. The preset ' +
        'editor and the simulated board work here. To reach a board, use a browser of the ' +
        'Chromium family (Chrome, Edge or Opera) on Windows, macOS, Linux or ChromeOS; its ' +
        'Web MIDI asks for your permission to exchange system exclusive messages with your ' +
        'MIDI devices.');
  }

  // What to do about MIDI that cannot start here: the browsers that reach a board, the
  // permission, and on Linux the system's side.
  const midiHelp = 'Web MIDI with system exclusive messages, which a board needs, is offered by ' +
    'Chrome, Edge and Opera (and by Firefox once you add the site permission it offers). Allow ' +
    'this site to control and reprogram your MIDI devices (the MIDI permission in the site ' +
    'settings, behind the icon left of the address), then reload the page.' +
    (/Linux/.test(navigator.userAgent) && !/Android/.test(navigator.userAgent)
      ? ' On Linux the browser reaches MIDI devices through the ALSA sequencer: /dev/snd/seq must ' +
        'exist (the snd-seq kernel module loaded) and be open to your user (the audio group).'
      : '');
  const onlySimulated = 'Only the simulated board is listed.';

  // The browser may ask the user first; the loader starts once the question is answered.
  async function askForMidi() {
    let asking = null;
    const question = setTimeout(() => {
      asking = say('The browser asks whether this page may use your MIDI devices; the loader ' +
                   'starts once you have answered.');
    }, 500);
    try {
      devices.midi = await navigator.requestMIDIAccess({sysex: true});
      watchMidiDevices(devices.midi);
    } catch (error) {
      const refused = error.name === 'NotAllowedError' || error.name === 'SecurityError';
      if (refused && fromFile) {
        // The browser keeps no answer for a file: it asks again at the next start.
        say('This copy of the page, opened from a file, may not use your MIDI devices: the ' +
            'permission was refused. The lists hold only the simulated board. To reach a ' +
            'board over MIDI, reload the page and allow the browser\'s question, or open the ' +
            'page from its web site.');
      } else if (refused) {
        say(`This page may not use your MIDI devices: the permission was refused. ${onlySimulated} ${midiHelp}`);
      } else {
        say(`The browser could not start MIDI here (${error.message || error.name}). ${onlySimulated} ${midiHelp}`);
      }
    } finally {
      clearTimeout(question);
      asking?.remove();
    }
  }

  // A port's statechange also tells of its opening and closing; only a device that came or
  // left changes the lists.
  function watchMidiDevices(access) {
    const states = new Map();
    const key = (port) => `${port.type} ${port.id}`;
    for (const ports of [access.inputs, access.outputs]) {
      ports.forEach((port) => states.set(key(port), port.state));
    }
    access.addEventListener('statechange', (event) => {
      if (states.get(key(event.port)) !== event.port.state) {
        states.set(key(event.port), event.port.state);
        changed();
      }
    });
  }

  async function listSerialPorts() {
    try {
      devices.serialPorts = await navigator.serial.getPorts();
    } catch (error) {
      devices.serialPorts = [];
    }
  }

  async function relistSerialPorts() {
    await listSerialPorts();
    changed();
  }

  function offerSerialChooser() {
    const add = document.createElement('button');
    add.type = 'button';
    add.id = 'add-serial-port';
    add.textContent = 'Add serial port…';
    add.addEventListener('click', async () => {
      try {
        await navigator.serial.requestPort();
      } catch (error) {
        return; // the chooser was closed without a port
      }
      await relistSerialPorts();
    });
    notice.append(add);
    navigator.serial.addEventListener('connect', relistSerialPorts);
    navigator.serial.addEventListener('disconnect', relistSerialPorts);
  }

  if (simulatedOnly) {
    devices.ready = Promise.resolve();
    return devices;
  }
  sayWhatIsMissing();
  const asked = [];
  if (hasMidi) {
    asked.push(askForMidi());
  }
  if (hasSerial) {
    offerSerialChooser();
    asked.push(listSerialPorts());
  }
  devices.ready = Promise.all(asked).then(() => undefined);
  return devices;
})();
