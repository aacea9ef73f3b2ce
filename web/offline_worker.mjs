// Writes the page's service worker: the worker's script (site/service-worker.js) after the list
// of the site's files it keeps and their version, a hash of their names and contents, so that
// any change to the site makes another worker, which the browser then installs beside the one
// that serves. The one-file copy is for the disk, not for the served page: it is left out.
//
//     node offline_worker.mjs SITE_DIR WORKER_SOURCE OUT_WORKER

import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { basename, join, relative, sep } from 'node:path';

const [siteDir, workerSource, outFile] = process.argv.slice(2);
if (!outFile) {
  console.error('usage: node offline_worker.mjs SITE_DIR WORKER_SOURCE OUT_WORKER');
  process.exit(2);
}

const LeftOut = new Set(['tonquill-tool.html', basename(outFile)]);

function filesUnder(folder) {
  return readdirSync(folder).sort().flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

const files = filesUnder(siteDir).map((path) => relative(siteDir, path).split(sep).join('/'))
  .filter((name) => !LeftOut.has(name));
const hash = createHash('sha256');
for (const name of files) {
  hash.update(`${name}\0`).update(readFileSync(join(siteDir, name))).update('\0');
}
const version = hash.digest('hex').slice(0, 16);
writeFileSync(outFile, `const SiteVersion = '${version}';\n` +
                       `const SiteFiles = ${JSON.stringify(files, null, 2)};\n\n` +
                       readFileSync(workerSource, 'utf8'));
