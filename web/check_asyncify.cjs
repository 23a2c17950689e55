// Checks the page's ASYNCIFY list against the module the link made (a copy of the page's link
// that keeps the functions' names), by binaryen's call graph of it (wasm-opt --print-call-graph):
// every listed pattern names a function of the module; every routine said to be folded into its
// caller at the link (inlined across files) is no function of it; and no function left off the
// list calls a listed one, or the page's sleep, directly. Any of these fails the build: a routine
// renamed, no longer inlined, or a new caller on the road to a wait would otherwise break the page
// only at run time. (Calls through a pointer are not in the graph: virtual calls, and the calls
// inside a try block, which go out through the runtime's invoke_* and back.)
// Usage: node check_asyncify.cjs WASM_OPT MODULE.wasm LISTED FOLDED SLEEPS   (lists comma-separated)
'use strict';
const { execFileSync } = require('child_process');

const [wasmOpt, moduleFile, listedText, foldedText, sleepsText] = process.argv.slice(2);
const graph = execFileSync(wasmOpt, ['--all-features', '--print-call-graph', moduleFile, '-o', '/dev/null'],
                           { encoding: 'utf8', maxBuffer: 64 << 20 });
const split = (text) => (text ? text.split(',').filter((s) => s !== '') : []);
const listed = split(listedText);
const folded = split(foldedText);
const sleeps = split(sleepsText);

// binaryen writes a name's bytes outside [A-Za-z0-9_:<>.$] and such as \XX (hex).
const unescape = (name) => name.replace(/\\([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
// A pattern as binaryen's lists take it: `*` for any run of characters, the rest as it is.
const matcher = (pattern) =>
  new RegExp(`^${pattern.split('*').map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('.*')}$`, 's');

const imports = new Set();
const functions = new Set();
const calls = [];
for (const line of graph.split('\n')) {
  const edge = /^\s*"((?:[^"\\]|\\.)*)" -> "((?:[^"\\]|\\.)*)"; \/\/ call$/.exec(line);
  if (edge) {
    calls.push([unescape(edge[1]), unescape(edge[2])]);
    continue;
  }
  const node = /^\s*"((?:[^"\\]|\\.)*)" \[style="([^"]*)"(?:, fillcolor="([^"]*)")?\];$/.exec(line);
  if (!node || node[1] === 'Import' || node[1] === 'Export' || node[1] === 'Indirect Target') continue;
  (node[3] === 'turquoise' ? imports : functions).add(unescape(node[1]));
}
if (functions.size === 0) throw new Error(`${moduleFile}: no functions in its call graph`);

const faults = [];
const matching = (pattern) => [...functions].filter((name) => matcher(pattern).test(name));
for (const pattern of listed) {
  if (matching(pattern).length === 0) faults.push(`${pattern} is listed, but no function of the module has that name`);
}
for (const pattern of folded) {
  for (const name of matching(pattern)) {
    faults.push(`${pattern} is said to be folded into its caller, but is a function of the module (${name}): list it`);
  }
}
for (const sleep of sleeps) {
  if (!imports.has(sleep)) faults.push(`the page's sleep ${sleep} is imported by no function of the module`);
}
const isListed = (name) => listed.some((pattern) => matcher(pattern).test(name));
const mayWait = (name) => sleeps.includes(name) || isListed(name);
const told = new Set();
for (const [caller, callee] of calls) {
  if (mayWait(callee) && !isListed(caller) && !told.has(caller)) {
    told.add(caller);
    faults.push(`${caller} calls ${callee}, which may wait, but is not listed`);
  }
}
if (faults.length > 0) {
  console.error(`The page's ASYNCIFY list (web/CMakeLists.txt) does not fit its module:\n  ${faults.join('\n  ')}`);
  process.exit(1);
}
console.log(`ASYNCIFY list: ${listed.length} patterns, each a function of the module; ` +
            `${folded.length} routines folded into their callers; no unlisted caller of one`);
