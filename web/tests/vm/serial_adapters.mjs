// The test VM's USB serial adapters as the page meets them through Web Serial: the host's
// simulated board behind /dev/ttyUSB0, nothing behind /dev/ttyUSB1, a board of firmware 1.99
// behind /dev/ttyUSB2 that the host takes away once the file close-serial-board appears in the
// results folder (scripts/vm-test.sh). The adapters all show the same USB ids, so they are told
// apart by what answers on each. What the host's board logs and what QEMU traced of the
// adapters' control lines are read from the results folder.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Control, openLoader, untilIdle } from '../loader_helpers.mjs';

export const Results = process.env.VM_RESULTS;
const BoardLog = `${Results}/serial-board.log`;
const ControlTrace = `${Results}/usb-serial.log`;

// The identity each USB adapter's far end gives at 38400 baud (its firmware version, or null),
// through Web Serial itself, by the index of the port in the page's list.
function probeAdapters(page) {
  return page.evaluate(async () => {
    const found = [];
    const ports = window.tonquillDevices.serialPorts;
    for (let index = 0; index < ports.length; index += 1) {
      const port = ports[index];
      if (port.getInfo().usbVendorId !== 0x0403) continue;
      await port.open({ baudRate: 38400 });
      await port.setSignals({ dataTerminalReady: false, requestToSend: false });
      const writer = port.writable.getWriter();
      await writer.write(Uint8Array.from([0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7]));
      writer.releaseLock();
      const reader = port.readable.getReader();
      const bytes = [];
      const deadline = performance.now() + 1500;
      while (bytes.length < 17 && performance.now() < deadline) {
        const timeout = new Promise((resolve) => setTimeout(() => resolve({ timedOut: true }),
                                                           deadline - performance.now()));
        const result = await Promise.race([reader.read(), timeout]);
        if (result.timedOut || result.done) break;
        bytes.push(...result.value);
      }
      await reader.cancel();
      reader.releaseLock();
      await port.close();
      found.push({ index, version: bytes.length >= 17
        ? String.fromCharCode(...bytes.slice(12, 16)) : null });
    }
    return found;
  });
}

// The page on the board's devices, its window on the serial port whose far end answers with
// `version`; the port's entry in the list.
export async function openOnAdapter(page, origin, version) {
  await openLoader(page, origin, '');
  const adapters = await probeAdapters(page);
  const adapter = adapters.find((found) => found.version === version);
  assert.ok(adapter, `no adapter answers with ${version}: ${JSON.stringify(adapters)}`);
  await untilIdle(page, () => page.click(Control.serialRadio));
  const entry = await page.$$eval(`${Control.serialList} option`, (options, com) =>
    options.map((option) => option.value).find((value) => value.startsWith(`${com} `)),
  `COM${adapter.index + 1}`);
  assert.ok(entry, `COM${adapter.index + 1} is listed`);
  await untilIdle(page, () => page.select(Control.serialList, entry));
  return entry;
}

// What the host's board logs from now on.
export function boardLogFromHere() {
  const start = readFileSync(BoardLog, 'utf8').length;
  return () => readFileSync(BoardLog, 'utf8').slice(start).split('\n')
    .map((line) => line.replace(/^ *\d+\.\d{3} {2}/, '')).filter((line) => line !== '');
}

// What the adapters are told of their control lines from now on (FTDI's SET_MODEM_CTRL
// requests), by the adapter's USB address (QEMU's, not the guest's): of each request [DTR, RTS],
// true raised, false lowered, undefined untouched.
export function controlLinesFromHere() {
  const start = readFileSync(ControlTrace, 'utf8').length;
  return () => {
    const byAdapter = {};
    const requests = readFileSync(ControlTrace, 'utf8').slice(start)
      .matchAll(/dev (\d+:\d+) got control 0x4001, value 0x([0-9a-f]+)/g);
    for (const [, adapter, hex] of requests) {
      const value = Number.parseInt(hex, 16);
      (byAdapter[adapter] ??= []).push([value & 0x100 ? Boolean(value & 1) : undefined,
                                        value & 0x200 ? Boolean(value & 2) : undefined]);
    }
    return byAdapter;
  };
}

