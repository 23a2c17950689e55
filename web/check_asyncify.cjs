// Checks the page's ASYNCIFY list against the module the link made (a copy of the page's link
// that keeps the functions' names), read in binaryen's text format (wasm-opt --print): every
// listed pattern names a function of the module; every routine said to be folded into its caller
// at the link (inlined across files) is no function of it; and no function left off the list
// calls a listed one, or the page's sleep, whether directly or through the runtime's invoke_*
// (a call inside a try block, which goes out to the runtime and back by a constant index into
// the function table). Any of these fails the build: a routine renamed, no longer inlined, or a
// new caller on the road to a wait would otherwise break the page only at run time. (Virtual
// calls, whose target is read from a table at run time, are beyond what this reads.)
// A caller known never to reach a sleep through its calls (NEVER_SLEEPS) may call a listed
// function unlisted.
// Usage: node check_asyncify.cjs WASM_OPT MODULE.wasm LISTED FOLDED NEVER_SLEEPS SLEEPS
//   (each list comma-separated)
'use strict';
const { execFileSync } = require('child_process');

const [wasmOpt, moduleFile, listedText, foldedText, neverText, sleepsText] = process.argv.slice(2);
const split = (text) => (text ? text.split(',').filter((s) => s !== '') : []);
const listed = split(listedText);
const folded = split(foldedText);
const never = split(neverText);
const sleeps = split(sleepsText);
const text = execFileSync(wasmOpt, ['--all-features', '--print', moduleFile, '-o', '/dev/null'],
                          { encoding: 'utf8', maxBuffer: 256 << 20 });

// binaryen writes a name's bytes outside [A-Za-z0-9_:<>.$] and such as \XX (hex).
const unescape = (name) => name.replace(/\\([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
// A pattern as binaryen's lists take it: `*` for any run of characters, the rest as it is.
const matcher = (pattern) =>
  new RegExp(`^${pattern.split('*').map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('.*')}$`, 's');

const imports = new Map();  // the name inside the module -> the import's own name
const functions = new Set();
const table = [];           // index -> function
const calls = [];           // [caller, callee, how]
let current = null;
const lines = text.split('\n');
for (let i = 0; i < lines.length; i++) {
  const line = lines[i];
  let m;
  if ((m = /^ \(import "[^"]*" "([^"]*)" \(func \$(\S+)/.exec(line))) {
    imports.set(unescape(m[2]), m[1]);
  } else if ((m = /^ \(func \$(\S+)/.exec(line))) {
    current = unescape(m[1]);
    functions.add(current);
  } else if ((m = /^ \(elem \(i32\.const (\d+)\)((?: \$\S+)*)\)$/.exec(line))) {
    m[2].trim().split(' ').forEach((name, k) => { table[Number(m[1]) + k] = unescape(name.slice(1)); });
  } else if (current && (m = /^\s*\(call \$(\S+)$|^\s*\(call \$(\S+)\)$/.exec(line))) {
    const callee = unescape(m[1] ?? m[2]);
    const through = /^invoke_|^legalfunc\$invoke_/.test(callee) && /^\s*\(i32\.const (\d+)\)/.exec(lines[i + 1] ?? '');
    calls.push(through ? [current, Number(through[1]), callee] : [current, callee, 'call']);
  }
}
if (functions.size === 0) throw new Error(`${moduleFile}: no functions in its text`);
if (table.length === 0) throw new Error(`${moduleFile}: no function table in its text`);
const edges = calls.map(([caller, callee, how]) => [caller, typeof callee === 'number' ? table[callee] : callee, how]);

// What is wrong with the lists for this module.
function faultsOf(listed, folded, never, sleeps) {
  const faults = [];
  const matching = (pattern) => [...functions].filter((name) => matcher(pattern).test(name));
  for (const pattern of listed) {
    if (matching(pattern).length === 0) faults.push(`${pattern} is listed, but no function of the module has that name`);
  }
  for (const pattern of never) {
    if (matching(pattern).length === 0) faults.push(`${pattern} is said never to sleep, but no function has that name`);
  }
  for (const pattern of folded) {
    for (const name of matching(pattern)) {
      faults.push(`${pattern} is said to be folded into its caller, but is a function of the module (${name}): list it`);
    }
  }
  // An EM_ASYNC_JS function is imported as __asyncjs__NAME.
  const sleepNames = new Set([...imports].filter(([, own]) => sleeps.includes(own.replace(/^__asyncjs__/, '')))
    .map(([inside]) => inside));
  for (const sleep of sleeps) {
    if (![...imports.values()].some((own) => own.replace(/^__asyncjs__/, '') === sleep)) {
      faults.push(`the page's sleep ${sleep} is no import of the module`);
    }
  }
  const isListed = (name) => listed.some((pattern) => matcher(pattern).test(name));
  const mayWait = (name) => sleepNames.has(name) || isListed(name);
  const told = new Set();
  let through = 0;
  for (const [caller, callee, how] of edges) {
    if (how !== 'call' && mayWait(callee)) through++;
    const neverSleeps = never.some((pattern) => matcher(pattern).test(caller));
    if (callee && mayWait(callee) && !isListed(caller) && !neverSleeps && !told.has(caller)) {
      told.add(caller);
      faults.push(`${caller} calls ${callee}${how === 'call' ? '' : ` (through ${how})`}, which may wait, but is not listed`);
    }
  }
  if (![...edges].some(([, callee]) => sleepNames.has(callee))) faults.push('no function calls the page\'s sleep');
  return { faults, through };
}

const { faults, through } = faultsOf(listed, folded, never, sleeps);
if (faults.length > 0) {
  console.error(`The page's ASYNCIFY list (web/CMakeLists.txt) does not fit its module:\n  ${faults.join('\n  ')}`);
  process.exit(1);
}
// The check itself, on lists made wrong on purpose: each must be refused.
const without = (list, pattern) => list.filter((p) => p !== pattern);
const wrong = [
  ['a listed function renamed', [...listed.slice(1), `${listed[0]}Renamed`], folded, never],
  ['a listed function said to be folded', listed.slice(1), [...folded, listed[0]], never],
  ['the sleeps\' caller left off', listed.filter((p) => !/TakeEvents/.test(p)), folded, never],
  ['main left off (it calls the menu from a try block)', without(listed, 'main'), folded, never],
  ['the silent run not known to never sleep', listed, folded, []],
];
for (const [what, l, f, n] of wrong) {
  if (faultsOf(l, f, n, sleeps).faults.length === 0) {
    console.error(`check_asyncify.cjs: the check takes a wrong list (${what}): it no longer reads the module right`);
    process.exit(1);
  }
}
console.log(`ASYNCIFY list: ${listed.length} patterns, each a function of the module; ${folded.length} routines ` +
            `folded into their callers; ${edges.length} calls read (${through} to a listed function through the ` +
            `runtime), no unlisted caller of a listed function or a sleep; ` +
            `${wrong.length} lists made wrong on purpose refused`);
