// The page's side of WebSerialSystem (web_serial.cpp), linked with --js-library: the ports this
// page may use (window.tonquillDevices.serialPorts, kept by devices.js), opened at the loader's
// speed, 8N1 without flow control, DTR and RTS off; a reader that collects what arrives until
// the loader takes it; writes queued to the port's writer. The browser's promises settle in the
// page's events; each settling tells the loader's wakeup, so that its waits end at once.
mergeInto(LibraryManager.library, {
  $tqSerial: {
    open: {},   // handle: entry
    next: 1,
    watching: false,
    ports: function() {
      var devices = globalThis.tonquillDevices;
      var ports = devices && devices.serialPorts ? devices.serialPorts : [];
      if (!tqSerial.watching && typeof navigator !== 'undefined' && navigator.serial) {
        tqSerial.watching = true;
        navigator.serial.addEventListener('disconnect', function(event) {
          for (var handle in tqSerial.open) {
            var entry = tqSerial.open[handle];
            if (entry.port === event.target) {
              entry.gone = true;
              entry.wake();
            }
          }
        });
      }
      return ports;
    },
    // Stops the reader and the writer and closes the port; a port that is gone may refuse.
    shut: async function(entry) {
      if (!entry.opened) return;
      entry.opened = false;
      try {
        if (entry.reader) await entry.reader.cancel();
      } catch (error) {}
      try {
        if (entry.writer) entry.writer.releaseLock();
        await entry.reading;
        await entry.port.close();
      } catch (error) {}
      entry.reader = null;
      entry.writer = null;
    },
    // After a line error (framing, parity, an overrun) the port offers a new stream and the
    // reading goes on, the bytes in between lost; a port whose device left offers none.
    readAll: async function(entry) {
      for (;;) {
        var reader = entry.reader;
        var result;
        try {
          result = await reader.read();
        } catch (error) {
          try {
            reader.releaseLock();
          } catch (ignored) {}
          if (entry.opened && !entry.gone && entry.port.readable) {
            entry.reader = entry.port.readable.getReader();
            continue;
          }
          entry.failed = true;
          break;
        }
        if (result.done) {
          reader.releaseLock();
          break;
        }
        for (var i = 0; i < result.value.length; ++i) entry.received.push(result.value[i]);
        entry.wake();
      }
      entry.wake();
    },
    configure: async function(entry, baudRate) {
      await tqSerial.shut(entry);
      await entry.port.tqClosing;
      await entry.port.open({baudRate: baudRate, dataBits: 8, stopBits: 1, parity: 'none',
                             flowControl: 'none'});
      entry.opened = true;
      await entry.port.setSignals({dataTerminalReady: false, requestToSend: false});
      entry.writer = entry.port.writable.getWriter();
      entry.reader = entry.port.readable.getReader();
      entry.failed = false;
      entry.reading = tqSerial.readAll(entry);
    },
  },

  tq_serial_count__deps: ['$tqSerial'],
  tq_serial_count: function() {
    return tqSerial.ports().length;
  },

  // Port n's name into buffer (cut to size): its USB ids where the browser tells them; the
  // length it needs without its terminator, -1 for no such port.
  tq_serial_name__deps: ['$tqSerial'],
  tq_serial_name: function(index, buffer, size) {
    var port = tqSerial.ports()[index];
    if (!port) return -1;
    var info = port.getInfo ? port.getInfo() : {};
    var hex = function(id) {
      return id.toString(16).padStart(4, '0');
    };
    var name = info.usbVendorId !== undefined && info.usbProductId !== undefined
        ? 'USB serial ' + hex(info.usbVendorId) + ':' + hex(info.usbProductId)
        : 'Serial port ' + (index + 1);
    stringToUTF8(name, buffer, size);
    return lengthBytesUTF8(name);
  },

  // A handle, 0 when there is no such port or this page holds it already. notify(wakeup) is
  // called whenever something settles.
  tq_serial_open__deps: ['$tqSerial', '$callUserCallback'],
  tq_serial_open: function(index, notify, wakeup) {
    var port = tqSerial.ports()[index];
    if (!port || port.tqClaimed) return 0;
    var handle = tqSerial.next++;
    var entry = {
      port: port, received: [], pending: 0, opened: false, failed: false, gone: false,
      settled: true, configured: false, chain: Promise.resolve(),
      wake: function() {
        callUserCallback(function() {
          {{{ makeDynCall('vi', 'notify') }}}(wakeup);
        });
      },
    };
    port.tqClaimed = true;
    tqSerial.open[handle] = entry;
    return handle;
  },

  // Starts (re)opening the port at that speed; tq_serial_settled tells when it has ended.
  tq_serial_configure__deps: ['$tqSerial'],
  tq_serial_configure: function(handle, baudRate) {
    var entry = tqSerial.open[handle];
    entry.settled = false;
    entry.configured = false;
    entry.chain = entry.chain.then(function() {
      return tqSerial.configure(entry, baudRate);
    }).then(function() {
      entry.configured = true;
    }, function(error) {
      entry.configured = false;
    }).then(function() {
      entry.settled = true;
      entry.wake();
    });
  },

  // 0 while the last configure runs, 1 once it ended, 2 once it ended with the port open.
  tq_serial_settled__deps: ['$tqSerial'],
  tq_serial_settled: function(handle) {
    var entry = tqSerial.open[handle];
    return !entry.settled ? 0 : entry.configured ? 2 : 1;
  },

  // What has arrived, up to count bytes; -1 once the port failed or its device left and
  // nothing is left to take.
  tq_serial_read__deps: ['$tqSerial'],
  tq_serial_read: function(handle, destination, count) {
    var entry = tqSerial.open[handle];
    var taken = entry.received.splice(0, count);
    if (taken.length === 0 && (entry.failed || entry.gone)) return -1;
    HEAPU8.set(taken, destination);
    return taken.length;
  },

  // 1 when the bytes were handed to the port's writer.
  tq_serial_write__deps: ['$tqSerial'],
  tq_serial_write: function(handle, bytes, count) {
    var entry = tqSerial.open[handle];
    if (!entry.writer || entry.failed || entry.gone) return 0;
    entry.pending += 1;
    entry.writer.write(HEAPU8.slice(bytes, bytes + count)).then(function() {
      entry.pending -= 1;
      entry.wake();
    }, function(error) {
      entry.failed = true;
      entry.pending -= 1;
      entry.wake();
    });
    return 1;
  },

  // Writes that have not left yet; none once the port failed.
  tq_serial_pending__deps: ['$tqSerial'],
  tq_serial_pending: function(handle) {
    var entry = tqSerial.open[handle];
    return entry.failed || entry.gone ? 0 : entry.pending;
  },

  // The port closes after what runs on it; an open of it waits for that.
  tq_serial_close__deps: ['$tqSerial'],
  tq_serial_close: function(handle) {
    var entry = tqSerial.open[handle];
    delete tqSerial.open[handle];
    entry.wake = function() {};
    entry.chain = entry.chain.then(function() {
      return tqSerial.shut(entry);
    });
    entry.port.tqClosing = entry.chain;
    entry.port.tqClaimed = false;
  },
});
