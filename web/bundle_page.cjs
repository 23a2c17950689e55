// Joins the page's ES modules (web/page/*.mjs) into the one classic script the page inlines:
// every module's top-level code in one function, in the order of their imports (each after the
// modules it imports), with the import and export words taken out, as bundlers that hoist
// scopes do. The modules' top-level names must therefore differ, and an import names what it
// imports as the other module exports it: both are checked, and any other form of import or
// export is refused, so that the joined script means what the modules say.
// Usage: node bundle_page.cjs ENTRY.mjs OUT.js [NAME.mjs=PATH ...]
//   NAME.mjs=PATH: a module made by the build (page_protocol.cjs), imported as './NAME.mjs'.
'use strict';
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');

const [entry, out, ...made] = process.argv.slice(2);
const generated = new Map(made.map((item) => {
  const at = item.indexOf('=');
  return [item.slice(0, at), path.resolve(item.slice(at + 1))];
}));

const modules = new Map();  // file -> { file, text, body, names, exports, imports }
const order = [];

function fail(file, node, message) {
  const line = node ? acorn.getLineInfo(modules.get(file)?.text ?? '', node.start).line : 0;
  throw new Error(`${path.relative(process.cwd(), file)}${line ? `:${line}` : ''}: ${message}`);
}

function resolve(from, source) {
  if (!source.startsWith('./')) fail(from, null, `imports "${source}": only ./NAME.mjs beside it`);
  const name = source.slice(2);
  if (generated.has(name)) return generated.get(name);
  return path.resolve(path.dirname(from), name);
}

// The names a top-level declaration declares.
function declared(node, names) {
  if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') names.push(node.id.name);
  if (node.type === 'VariableDeclaration') {
    for (const d of node.declarations) patternNames(d.id, names);
  }
}
function patternNames(p, names) {
  if (p.type === 'Identifier') names.push(p.name);
  else if (p.type === 'ObjectPattern') p.properties.forEach((q) => patternNames(q.type === 'RestElement' ? q.argument : q.value, names));
  else if (p.type === 'ArrayPattern') p.elements.forEach((q) => q && patternNames(q, names));
  else if (p.type === 'RestElement') patternNames(p.argument, names);
  else if (p.type === 'AssignmentPattern') patternNames(p.left, names);
}

// Reads a module and, first, those it imports (depth first: an import before its importer).
function load(file) {
  // A module seen already is there, or on its way (an import cycle: it comes after this one).
  if (modules.has(file)) return;
  const text = fs.readFileSync(file, 'utf8');
  const mod = { file, text, cuts: [], names: [], exports: new Set(), imports: [], sources: [] };
  modules.set(file, mod);
  let ast;
  try {
    ast = acorn.parse(text, { ecmaVersion: 2020, sourceType: 'module', locations: true });
  } catch (error) {
    fail(file, null, error.message);
  }
  for (const node of ast.body) {
    if (node.type === 'ImportDeclaration') {
      const from = resolve(file, node.source.value);
      mod.sources.push(from);
      for (const s of node.specifiers) {
        if (s.type !== 'ImportSpecifier' || s.imported.name !== s.local.name) {
          fail(file, node, 'only imports of the form import { name } from \'./module.mjs\'');
        }
        mod.imports.push({ name: s.local.name, from, node });
      }
      mod.cuts.push([node.start, node.end]);
    } else if (node.type === 'ExportNamedDeclaration') {
      if (node.source) fail(file, node, 'no exports from another module');
      if (node.declaration) {
        const names = [];
        declared(node.declaration, names);
        names.forEach((n) => mod.exports.add(n));
        mod.cuts.push([node.start, node.declaration.start]);
      } else {
        for (const s of node.specifiers) {
          if (s.local.name !== s.exported.name) fail(file, node, 'no renamed exports');
          mod.exports.add(s.local.name);
        }
        mod.cuts.push([node.start, node.end]);
      }
      if (node.declaration) declared(node.declaration, mod.names);
    } else if (node.type === 'ExportDefaultDeclaration' || node.type === 'ExportAllDeclaration') {
      fail(file, node, 'no default or star exports');
    } else {
      declared(node, mod.names);
    }
  }
  for (const from of new Set(mod.sources)) load(from);
  order.push(mod);
}

load(path.resolve(entry));

const owner = new Map();
for (const mod of order) {
  for (const name of mod.names) {
    if (owner.has(name)) fail(mod.file, null, `top-level "${name}" is declared in ${path.basename(owner.get(name))} too`);
    owner.set(name, mod.file);
  }
}
for (const mod of order) {
  for (const { name, from, node } of mod.imports) {
    if (!modules.get(from).exports.has(name)) fail(mod.file, node, `${path.basename(from)} exports no "${name}"`);
  }
}

const parts = order.map((mod) => {
  let text = mod.text, kept = '', at = 0;
  for (const [start, end] of mod.cuts.sort((a, b) => a[0] - b[0])) {
    kept += text.slice(at, start);
    at = end;
  }
  kept += text.slice(at);
  return `// ---- ${path.basename(mod.file)} ----\n${kept.trim()}\n`;
});
const script = `(function () {\n'use strict';\n${parts.join('\n')}})();\n`;
fs.writeFileSync(out, script);
