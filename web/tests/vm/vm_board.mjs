// The simulated board in its own process inside the test VM (`tonquill sim`), on the ALSA
// sequencer or behind a virtual raw MIDI device; what it logged and wrote once it is stopped;
// and `tonquill upload` on the same devices, for the page's runs to be compared with.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { runTonquill, tonquillProgram } from '../loader_helpers.mjs';

// What the board prints once its devices are open.
const ReadyLine = /^(MIDI ports: |raw MIDI device: |serial port: )/m;

// `tonquill sim OPTIONS...` until its devices are open. stop() ends it as Ctrl-C does and gives
// its log (each line without its time) and the words it was written (a listing).
export async function startBoard(options) {
  const folder = mkdtempSync(join(tmpdir(), 'tonquill-vm-board-'));
  const image = join(folder, 'memory.txt');
  const board = spawn(tonquillProgram(),
                      ['sim', ...options, '--memory-image', image, '--memory-format', 'listing'],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  board.stdout.on('data', (chunk) => { out += chunk; });
  board.stderr.on('data', (chunk) => { err += chunk; });
  const ended = new Promise((done) => board.on('exit', (code) => done(code)));
  await new Promise((ready, failed) => {
    const check = () => {
      if (ReadyLine.test(out)) ready();
    };
    board.stdout.on('data', check);
    ended.then((code) => failed(new Error(`tonquill sim ended (${code}) before it was ready: ${err}`)));
  });
  let stopped = null;
  const stop = async () => {
    if (!stopped) {
      board.kill('SIGINT');
      const code = await ended;
      stopped = {
        code,
        log: out.split('\n').map((line) => line.replace(/^ *\d+\.\d{3} {2}/, '')).filter((line) => line !== ''),
        memory: code === 0 ? readFileSync(image, 'utf8') : '',
        err,
      };
    }
    return stopped;
  };
  return { stop, kill: () => board.kill('SIGKILL'), ended, output: () => out };
}

// What the board's log says it was sent and what it did: erasures, packets, the bank and
// program chosen, a restart. Identity requests and what came while the board was restarting are
// left out: how many there are depends on when each wait's time ran out, which under emulation
// varies from run to run.
export function boardExchange(log) {
  return log.filter((line) => /^(erase|packet|short packet|channel|restarting|running|reboot|post-identify|baud swap)/.test(line));
}

// `tonquill upload FILE --yes` on a fresh board of these options: what the board logged and
// was written.
export async function consoleUpload(boardOptions, path) {
  const board = await startBoard(boardOptions);
  try {
    const run = await runTonquill(['upload', path, '--yes']);
    assert.equal(run.code, 0, `${run.stdout}\n${run.stderr}`);
  } finally {
    await board.stop();
  }
  return board.stop();
}
