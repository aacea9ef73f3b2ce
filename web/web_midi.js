// The page's side of WebMidiSystem (web_midi.cpp), linked with --js-library: the MIDIAccess that
// devices.js asked for at page start (window.tonquillDevices.midi, null without it), the ports
// in the browser's order, sends, and each message received handed to the link's sink. A port
// whose device leaves is dead for good: it sends nothing and hears nothing, even if the device
// comes back. An input is opened explicitly: the browser drops what arrives before it is open.
mergeInto(LibraryManager.library, {
  $tqMidi: {
    listed: {output: [], input: []},
    open: {},   // handle: {port, gone}
    next: 1,
    watching: false,
    access: function() {
      var devices = globalThis.tonquillDevices;
      var access = devices ? devices.midi : null;
      if (access && !tqMidi.watching) {
        tqMidi.watching = true;
        access.addEventListener('statechange', function(event) {
          if (event.port.state !== 'disconnected') return;
          for (var handle in tqMidi.open) {
            var entry = tqMidi.open[handle];
            if (entry.port.id === event.port.id && entry.port.type === event.port.type) {
              entry.gone = true;
              if (entry.port.type === 'input') entry.port.onmidimessage = null;
            }
          }
        });
      }
      return access;
    },
    ports: function(direction) {
      return direction === 0 ? tqMidi.listed.output : tqMidi.listed.input;
    },
  },

  // A fresh listing of one direction (0 outputs, 1 inputs); names and opens refer to it.
  tq_midi_list__deps: ['$tqMidi'],
  tq_midi_list: function(direction) {
    var access = tqMidi.access();
    var ports = [];
    if (access) {
      (direction === 0 ? access.outputs : access.inputs).forEach(function(port) {
        if (port.state !== 'disconnected') ports.push(port);
      });
    }
    if (direction === 0) tqMidi.listed.output = ports; else tqMidi.listed.input = ports;
    return ports.length;
  },

  // The name into buffer (cut to size); the length it needs without its terminator, -1 for an
  // index not listed.
  tq_midi_name__deps: ['$tqMidi'],
  tq_midi_name: function(direction, index, buffer, size) {
    var port = tqMidi.ports(direction)[index];
    if (!port) return -1;
    var name = port.name || '';
    stringToUTF8(name, buffer, size);
    return lengthBytesUTF8(name);
  },

  // A handle, 0 when the index is not listed or its device has left. An input's opening calls
  // notify(wakeup) when it has ended; tq_midi_opening tells whether it still runs.
  tq_midi_open__deps: ['$tqMidi', '$callUserCallback'],
  tq_midi_open: function(direction, index, notify, wakeup) {
    var port = tqMidi.ports(direction)[index];
    if (!port || port.state === 'disconnected') return 0;
    var handle = tqMidi.next++;
    var entry = {port: port, gone: false, opening: false};
    tqMidi.open[handle] = entry;
    if (port.type === 'input' && port.connection !== 'open') {
      entry.opening = true;
      port.open().catch(function() {}).then(function() {
        entry.opening = false;
        if (tqMidi.open[handle] !== entry) return;
        callUserCallback(function() {
          {{{ makeDynCall('vi', 'notify') }}}(wakeup);
        });
      });
    }
    return handle;
  },

  // 1 while the browser opens the input.
  tq_midi_opening__deps: ['$tqMidi'],
  tq_midi_opening: function(handle) {
    var entry = tqMidi.open[handle];
    return entry && entry.opening && !entry.gone ? 1 : 0;
  },

  tq_midi_close__deps: ['$tqMidi'],
  tq_midi_close: function(handle) {
    var entry = tqMidi.open[handle];
    if (entry && entry.port.type === 'input') entry.port.onmidimessage = null;
    delete tqMidi.open[handle];
  },

  // 1 when the browser took the whole message.
  tq_midi_send__deps: ['$tqMidi'],
  tq_midi_send: function(handle, bytes, count) {
    var entry = tqMidi.open[handle];
    if (!entry || entry.gone || entry.port.state === 'disconnected') return 0;
    try {
      entry.port.send(HEAPU8.slice(bytes, bytes + count));
      return 1;
    } catch (error) {
      return 0;
    }
  },

  // Each message received goes to deliver(sink, bytes, count), from the browser's event; the
  // bytes live until it returns.
  tq_midi_listen__deps: ['$tqMidi', '$callUserCallback', 'malloc', 'free'],
  tq_midi_listen: function(handle, deliver, sink) {
    var entry = tqMidi.open[handle];
    if (!entry) return;
    entry.port.onmidimessage = function(event) {
      if (entry.gone || !event.data || event.data.length === 0) return;
      var bytes = _malloc(event.data.length);
      HEAPU8.set(event.data, bytes);
      callUserCallback(function() {
        {{{ makeDynCall('viii', 'deliver') }}}(sink, bytes, event.data.length);
      });
      _free(bytes);
    };
  },
});
