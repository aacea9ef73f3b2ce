// Writes the page as one HTML file that needs nothing beside it, for a copy opened from the disk:
// index.html with its style sheets and scripts written into it, the module being the one that
// carries its wasm inside (tonquill.js's stand-in). A deferred script runs after the document
// has been read, so it goes to the end of the body, in its order. A file is not installed: the
// manifest goes, and the icon is none. Its Content-Security-Policy lets in only the scripts and
// style sheets written into it, by their hashes.
//
//     node one_file_page.mjs SITE_SOURCE_DIR MODULE_JS OUT_HTML

import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [siteDir, moduleFile, outFile] = process.argv.slice(2);
if (!outFile) {
  console.error('usage: node one_file_page.mjs SITE_SOURCE_DIR MODULE_JS OUT_HTML');
  process.exit(2);
}

// A file's text as it may stand inside a <style> or <script> element, whose content ends at the
// first closing tag of its kind.
function inlined(name, element) {
  const text = readFileSync(name === 'tonquill.js' ? moduleFile : join(siteDir, name), 'utf8');
  if (new RegExp(`</${element}|<!--`, 'i').test(text)) {
    throw new Error(`${name} cannot stand inside a <${element}> element`);
  }
  return text;
}

const template = readFileSync(join(siteDir, 'index.html'), 'utf8');
const deferred = [];
let written = 0;
let page = template
  .replace(/\n *<link rel="manifest" href="[^"]+">/, () => {
    written += 1;
    return '';
  })
  .replace(/<link rel="icon" href="[^"]+" type="[^"]+">/, () => {
    written += 1;
    return '<link rel="icon" href="data:,">';
  })
  .replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, name) => {
    written += 1;
    return `<style>\n${inlined(name, 'style')}</style>`;
  })
  .replace(/<script src="([^"]+)"( defer)?><\/script>\n?/g, (_, name, defer) => {
    written += 1;
    const element = `<script>\n${inlined(name, 'script')}</script>\n`;
    if (!defer) return element;
    deferred.push(element);
    return '';
  });
page = page.replace('</body>', `${deferred.join('')}</body>`);

const hashes = (element) => [...page.matchAll(new RegExp(`<${element}>([^]*?)</${element}>`, 'g'))]
  .map(([, text]) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`).join(' ');
const policy = `default-src 'none'; script-src ${hashes('script')} 'wasm-unsafe-eval'; ` +
               // The module fetches its wasm from the data: address it carries.
               `style-src ${hashes('style')}; img-src data:; connect-src data:; ` +
               "object-src 'none'; base-uri 'none'; form-action 'none'";
const policyMeta = /(<meta http-equiv="Content-Security-Policy" content=")[^"]*(">)/;
if (!policyMeta.test(page)) throw new Error('index.html has no Content-Security-Policy to replace');
page = page.replace(policyMeta, (_, before, after) => `${before}${policy}${after}`);

// Any other file the page names would be missing beside the copy.
const named = template.match(/\s(?:src|href)="(?!data:)[^"]*"/g) ?? [];
if (named.length !== written) {
  throw new Error(`index.html names files this script does not write into it: ${named.join(' ')}`);
}
writeFileSync(outFile, page);
