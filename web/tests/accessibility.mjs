// What axe-core finds wrong in a page as it is now, in words a failed test can show.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Every rule axe runs by default (best practices included: a landmark for every content, a name
// for every progress bar). Injected through the DevTools protocol, not a script element, so the
// page's own Content-Security-Policy is not asked to let it in.
export async function axeViolations(page, context = 'document') {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  return page.evaluate(async (selector) => {
    const root = selector === 'document' ? document : document.querySelector(selector);
    const { violations } = await window.axe.run(root, { resultTypes: ['violations'] });
    return violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  }, context);
}

// Throws with every violation's rule, help and places when axe finds any; `view` names what the
// page showed.
export async function expectNoAxeViolations(page, view, context = 'document') {
  const violations = await axeViolations(page, context);
  if (violations.length) throw new Error(`axe finds in ${view}:\n  ${violations.join('\n  ')}`);
}
