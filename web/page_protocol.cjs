// Writes the page script's numbers for what it shares with the program (the kinds of queued
// events, the places of a key-down, the history's moves, the scaling kinds, the colours of a
// save) as an ES module, read from the C++ headers that define them, so that no number is
// kept equal to the other side's by hand.
// Usage: node page_protocol.cjs OUT.mjs HEADER:ENUM:PREFIX[:names] ... HEADER:=kName:NAME ...
//   ENUM is the name after "enum class"; each enumerator becomes PREFIX_ITS_NAME; ":names" also
//   exports PREFIX_NAMES, the enumerators' names in lower case in the order of their values.
//   =kName: the integer constant "constexpr int kName = N;" of the header, exported as NAME.
'use strict';
const fs = require('fs');

const [out, ...enums] = process.argv.slice(2);
const lines = [
  '// The numbers the page shares with its program, made from the C++ headers by page_protocol.cjs.'];
for (const wanted of enums) {
  const [header, name, prefix, names] = wanted.split(':');
  const text = fs.readFileSync(header, 'utf8').replace(/\/\/.*$/gm, '').replace(/\/\*[\s\S]*?\*\//g, '');
  if (name.startsWith('=')) {
    const constant = new RegExp(`constexpr int ${name.slice(1)} = (-?\\d+);`).exec(text);
    if (!constant) throw new Error(`${header}: no constexpr int ${name.slice(1)} = NUMBER;`);
    lines.push(`// ${name.slice(1)}, from ${header.split('/').slice(-2).join('/')}.`);
    lines.push(`export const ${prefix} = ${constant[1]};`);
    continue;
  }
  const found = new RegExp(`enum class ${name}\\b[^{]*\\{([^}]*)\\}`).exec(text);
  if (!found) throw new Error(`${header}: no enum class ${name}`);
  let next = 0;
  const values = [];
  for (const item of found[1].split(',').map((s) => s.trim()).filter(Boolean)) {
    const m = /^([A-Za-z_]\w*)\s*(?:=\s*(-?\d+))?$/.exec(item);
    if (!m) throw new Error(`${header}: ${name}: cannot read "${item}"`);
    const value = m[2] !== undefined ? Number(m[2]) : next;
    next = value + 1;
    values.push([m[1], value]);
  }
  lines.push(`// ${name}, from ${header.split('/').slice(-2).join('/')}.`);
  for (const [enumerator, value] of values) {
    const constant = enumerator.replace(/([a-z0-9])([A-Z])/g, '$1_$2').toUpperCase();
    lines.push(`export const ${prefix}_${constant} = ${value};`);
  }
  if (names) {
    const list = [];
    for (const [enumerator, value] of values) list[value] = enumerator.toLowerCase();
    lines.push(`export const ${prefix}_NAMES = ${JSON.stringify(list)};`);
  }
}
const text = lines.join('\n') + '\n';
// Only a changed file is written, so that an unchanged one rebuilds nothing.
if (!fs.existsSync(out) || fs.readFileSync(out, 'utf8') !== text) fs.writeFileSync(out, text);
