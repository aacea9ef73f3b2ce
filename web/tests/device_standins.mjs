// Stand-ins for the browser's Web MIDI and Web Serial, put into a page before its scripts run,
// with a small board at their far end: it answers the identity request and acknowledges data
// packets, over MIDI and serial alike. The tests read what went out and how the ports were
// opened from window.standIns, and plug and unplug devices through it.

// Runs in the page (puppeteer sends its source), so it uses nothing from outside.
//   midi: {outputs: [names], inputs: [names], board: name of the board's devices (both ways),
//          refuse: an error name for requestMIDIAccess, delivery: 'whole' | 'merged',
//          answerAfterMs: how long the user takes to answer the permission question}
//   serial: {ports: [{usbVendorId, usbProductId} or {}], board: index of the board's port,
//            chooser: the info of the port requestPort() grants}
//   unplugAtPacket: the board's device leaves as this data packet (1 = the first) arrives
//   lineErrorAtPacket: a serial line error ends the port's stream as this packet arrives; the
//                      port offers a new one, as after a framing error, and the board answers
//   without: ['midi', 'serial'] to take the browser's APIs away
export function installStandIns(config) {
  const standIns = { sent: [], sentTo: [], serialOpens: [], signals: [], packets: 0,
                     identityRequests: 0 };
  window.standIns = standIns;
  const IdentityRequest = [0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7];
  const IdentityReply = [0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00, 0x47, 0x05, 0x07,
                         0x31, 0x2E, 0x30, 0x35, 0xF7];
  const Ack = [0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0x05, 0xF7];

  // Reads the messages of a byte stream; answer(reply) is how the board's replies go back.
  function board(answer, unplug, lineError = () => {}) {
    let message = null;
    return (bytes) => {
      for (const byte of bytes) {
        if (byte === 0xF0) {
          message = [byte];
        } else if (message) {
          message.push(byte);
        }
        if (byte !== 0xF7 || !message) {
          continue;
        }
        const whole = message;
        message = null;
        if (whole.join() === IdentityRequest.join()) {
          standIns.identityRequests += 1;
          setTimeout(() => answer(IdentityReply), 2);
        } else if (whole.length > Ack.length && whole.slice(0, 4).join() === '240,0,32,0') {
          standIns.packets += 1;
          if (standIns.packets === config.unplugAtPacket) {
            unplug();
          } else {
            if (standIns.packets === config.lineErrorAtPacket) {
              lineError();
            }
            setTimeout(() => answer(Ack), 2);
          }
        }
      }
    };
  }

  const without = config.without ?? [];
  if (without.includes('midi')) {
    delete Navigator.prototype.requestMIDIAccess;
  } else if (config.midi) {
    installMidi(config.midi);
  }
  if (without.includes('serial')) {
    delete Navigator.prototype.serial;
  } else if (config.serial) {
    installSerial(config.serial);
  }

  function installMidi(midi) {
    // As Chromium's: a port takes some milliseconds to open, implicitly when an input is given
    // its handler, and an input hears nothing before.
    class Port extends EventTarget {
      constructor(type, index, name) {
        super();
        Object.assign(this, { type, id: `${type}-${index}`, name, manufacturer: '',
                              state: 'connected', connection: 'closed', handler: null });
      }
      get onmidimessage() {
        return this.handler;
      }
      set onmidimessage(handler) {
        this.handler = handler;
        if (handler) this.open();
      }
      // Its access tells each change of the connection as a statechange, as Chromium's does.
      open() {
        if (this.connection === 'closed') {
          this.connection = 'pending';
          this.opening = new Promise((resolve) => setTimeout(() => {
            this.connection = 'open';
            const event = new Event('statechange');
            event.port = this;
            access.dispatchEvent(event);
            resolve(this);
          }, 20));
        }
        return this.opening ?? Promise.resolve(this);
      }
      close() {
        this.connection = 'closed';
        this.opening = null;
        return Promise.resolve(this);
      }
      send(data) {
        if (this.state === 'disconnected') {
          throw new DOMException('The port is disconnected.', 'InvalidStateError');
        }
        const bytes = Array.from(data);
        standIns.sent.push(bytes);
        standIns.sentTo.push(this.name);
        if (this.name === midi.board) {
          toBoard(bytes);
        }
      }
      receive(bytes) {
        if (this.state === 'disconnected' || this.connection !== 'open' || !this.handler) {
          return;
        }
        const event = new Event('midimessage');
        Object.defineProperty(event, 'data', { value: Uint8Array.from(bytes) });
        this.onmidimessage(event);
      }
    }
    const access = new EventTarget();
    access.sysexEnabled = true;
    access.outputs = new Map(midi.outputs.map((name, i) => [`output-${i}`, new Port('output', i, name)]));
    access.inputs = new Map(midi.inputs.map((name, i) => [`input-${i}`, new Port('input', i, name)]));
    const boardInput = () => [...access.inputs.values()]
      .find((port) => port.name === midi.board && port.state !== 'disconnected');
    // 'merged': each reply comes in one event after twenty notes and before an active sensing
    // byte: their data bytes would overfill the link's ring of 63.
    const notes = Array.from({ length: 20 }, () => [0x90, 0x40, 0x7F]).flat();
    const answer = (reply) => boardInput()?.receive(
      midi.delivery === 'merged' ? [...notes, ...reply, 0xFE] : reply);
    // Leaves both lists as a pulled cable would: the ports stay in the maps, disconnected.
    standIns.unplugMidi = (name) => {
      for (const port of [...access.outputs.values(), ...access.inputs.values()]) {
        if (port.name === name) {
          port.state = 'disconnected';
          const event = new Event('statechange');
          event.port = port;
          access.dispatchEvent(event);
        }
      }
    };
    // Adds a device's two ports, as a cable plugged in.
    standIns.plugMidi = (name) => {
      for (const [type, ports] of [['output', access.outputs], ['input', access.inputs]]) {
        const port = new Port(type, ports.size, name);
        ports.set(port.id, port);
        const event = new Event('statechange');
        event.port = port;
        access.dispatchEvent(event);
      }
    };
    const toBoard = board(answer, () => standIns.unplugMidi(midi.board));
    navigator.requestMIDIAccess = (options) => {
      standIns.midiOptions = options;
      return new Promise((resolve, reject) => setTimeout(
        () => (midi.refuse ? reject(new DOMException('Refused.', midi.refuse)) : resolve(access)),
        midi.answerAfterMs ?? 0));
    };
  }

  function installSerial(serial) {
    const serialApi = new EventTarget();
    class SerialPort extends EventTarget {
      constructor(info, isBoard) {
        super();
        this.info = info;
        this.isBoard = isBoard;
        this.readable = null;
        this.writable = null;
      }
      getInfo() {
        return this.info;
      }
      async open(options) {
        if (this.readable || this.gone) {
          throw new DOMException('The port is already open.', 'InvalidStateError');
        }
        standIns.serialOpens.push(options);
        this.newStream();
        const toBoard = this.isBoard
          ? board((reply) => this.answer(reply), () => this.unplug(), () => this.lineError())
          : () => {};
        this.writable = new WritableStream({
          write: (chunk) => {
            standIns.sent.push(Array.from(chunk));
            toBoard(chunk);
          },
        });
      }
      newStream() {
        this.readable = new ReadableStream({ start: (controller) => { this.controller = controller; } });
      }
      lineError() {
        this.controller.error(new DOMException('A framing error.', 'FramingError'));
        this.newStream();
      }
      async setSignals(signals) {
        standIns.signals.push(signals);
      }
      async close() {
        if (this.readable?.locked || this.writable?.locked) {
          throw new TypeError('A stream is locked.');
        }
        this.readable = null;
        this.writable = null;
      }
      // A reply comes in pieces of three bytes, a millisecond apart.
      answer(reply) {
        for (let i = 0; i < reply.length; i += 3) {
          setTimeout(() => this.controller?.enqueue(Uint8Array.from(reply.slice(i, i + 3))), i);
        }
      }
      unplug() {
        this.gone = true;
        this.controller?.error(new DOMException('The device has been lost.', 'NetworkError'));
        ports.splice(ports.indexOf(this), 1);
        const event = new Event('disconnect');
        Object.defineProperty(event, 'target', { value: this });
        serialApi.dispatchEvent(event);
      }
    }
    const ports = serial.ports.map((info, i) => new SerialPort(info, i === serial.board));
    serialApi.getPorts = async () => [...ports];
    serialApi.requestPort = async () => {
      if (!serial.chooser) {
        throw new DOMException('No port selected by the user.', 'NotFoundError');
      }
      const port = new SerialPort(serial.chooser, false);
      ports.push(port);
      return port;
    };
    standIns.unplugSerial = (index) => ports[index].unplug();
    Object.defineProperty(Navigator.prototype, 'serial', { get: () => serialApi, configurable: true });
  }
}

// Opens the page with the stand-ins in place and starts the adapters' test module (served under
// /test/, not part of the site) beside the page's, once the page's loader has looked for its
// board.
export async function openWithStandIns(page, origin, config, query = '') {
  await page.evaluateOnNewDocument(installStandIns, config);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/${query}`);
  // The page's loader looks for its board at start, through the stand-ins too: what the test's
  // own module sends comes after that.
  await page.waitForFunction(() => document.getElementById('loader-board')?.textContent);
  await page.addScriptTag({ url: `${origin}/test/tonquill-adapters.js` });
  await page.evaluate(async () => {
    window.standIns.sent?.splice(0);
    window.standIns.sentTo?.splice(0);
    await window.tonquillDevices.ready;
    window.testModule = await createAdapterTestModule();
  });
  return { errors };
}

// The page's device lists as lines: "out NAME", "in NAME", "serial COM<n> NAME".
export async function deviceLines(page) {
  const text = await page.evaluate(() => window.testModule.UTF8ToString(window.testModule._tq_device_lines()));
  return text.split('\n').filter((line) => line !== '');
}

export const midiSelector = (output, input) => 1 | (output << 4) | (input << 12);
export const serialSelector = (port) => 2 | (port << 4);

// A session with the board behind the selector: its identity, then each packet's answer, then
// whether the link closed; as lines.
export async function boardSession(page, selector, packets = 0, fastSpeed = false) {
  const text = await page.evaluate((s, p, f) => window.testModule.ccall(
    'tq_board_session', 'string', ['number', 'number', 'number'], [s, p, f ? 1 : 0], { async: true }),
  selector, packets, fastSpeed);
  return text.split('\n');
}

export const BoardIdentityLines = ['Code= 0x87 - Device= 0x05 - Model= 0x07',
                                   'Firmware version= 1.05 (0x312E3035)'];
