// The Linux build's tonquill, which the tests compare the page with.

import { accessSync, constants } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// TONQUILL_CLI, else build/default/cli/tonquill of this tree; null, with the test's skip said,
// when there is none.
export function tonquillProgram() {
  const candidate = process.env.TONQUILL_CLI ??
    join(resolve(dirname(fileURLToPath(import.meta.url)), '../..'), 'build/default/cli/tonquill');
  try {
    accessSync(candidate, constants.X_OK);
    return candidate;
  } catch {
    console.log(`# skipped: no tonquill of the Linux build at ${candidate} (set TONQUILL_CLI)`);
    return null;
  }
}
