// The build's joining of the page's modules (web/bundle_page.cjs), on modules of its own: the
// joined script runs each module after those it imports, and every import or export whose
// meaning the joining would not keep is refused with the module and line named. No browser.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import vm from 'node:vm';

const bundler = join(dirname(fileURLToPath(import.meta.url)), '..', 'bundle_page.cjs');

// Joins `modules` ({ name: text }, entry 'start.mjs'): { script } or { error } (what it said).
function bundle(modules, made = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-bundle-'));
  try {
    for (const [name, text] of Object.entries({ ...modules, ...made })) writeFileSync(join(dir, name), text);
    const out = join(dir, 'out.js');
    const extra = Object.keys(made).map((name) => `${name.replace('made-', '')}=${join(dir, name)}`);
    try {
      execFileSync(process.execPath, [bundler, join(dir, 'start.mjs'), out, ...extra], { cwd: dir, stdio: 'pipe' });
    } catch (error) {
      return { error: error.stderr.toString() };
    }
    return { script: readFileSync(out, 'utf8') };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe('joining the page\'s modules', () => {
  test('each module runs after the modules it imports, once, cycles included; a made module is found', () => {
    const { script, error } = bundle({
      'start.mjs': "import { a } from './a.mjs';\nimport { b } from './b.mjs';\nimport { N } from './made.mjs';\nlog.push('start', a(), b, N);\n",
      'a.mjs': "import { b } from './b.mjs';\nexport function a() { return b + 1; }\nlog.push('a');\n",
      'b.mjs': "import { a } from './a.mjs';\nexport const b = 41;\nlog.push('b', typeof a);\n",
    }, { 'made-made.mjs': 'export const N = 7;\n' });
    assert.equal(error, undefined);
    const log = [];
    vm.runInNewContext(script, { log });
    assert.deepEqual(log, ['b', 'function', 'a', 'start', 42, 41, 7]);
  });

  const refused = [
    ['two modules with one top-level name', { 'start.mjs': "import './a.mjs';\nconst x = 1;\n", 'a.mjs': 'let x = 2;\n' },
      /start\.mjs: top-level "x" is declared in a\.mjs too/],
    ['an import renamed', { 'start.mjs': "import { a as b } from './a.mjs';\nb();\n", 'a.mjs': 'export function a() {}\n' },
      /start\.mjs:1: only imports of the form/],
    ['a star import', { 'start.mjs': "import * as a from './a.mjs';\n", 'a.mjs': 'export const a = 1;\n' },
      /start\.mjs:1: only imports of the form/],
    ['a default export', { 'start.mjs': "import './a.mjs';\n", 'a.mjs': 'export default 1;\n' },
      /a\.mjs:1: no default or star exports/],
    ['an export renamed', { 'start.mjs': "import './a.mjs';\n", 'a.mjs': 'const a = 1;\nexport { a as b };\n' },
      /a\.mjs:2: no renamed exports/],
    ['an import of a name not exported', { 'start.mjs': "import { c } from './a.mjs';\n", 'a.mjs': 'export const a = 1;\n' },
      /start\.mjs:1: a\.mjs exports no "c"/],
    ['an import from a package', { 'start.mjs': "import { a } from 'a';\n" }, /imports "a": only \.\/NAME\.mjs/],
  ];
  for (const [what, modules, said] of refused) {
    test(`refuses ${what}`, () => {
      const { script, error } = bundle(modules);
      assert.equal(script, undefined, 'no script');
      assert.match(error, said);
    });
  }
});
