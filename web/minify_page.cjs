// Shrinks the page's script (names shortened, spaces and comments gone) and style for the one
// HTML file, with the parser and printer emscripten itself minifies with.
// Usage: node minify_page.cjs EMSCRIPTEN_ROOT page.js out.js page.css out.css
'use strict';
const fs = require('fs');
const path = require('path');

const [root, scriptIn, scriptOut, styleIn, styleOut] = process.argv.slice(2);
const acorn = require('acorn');
const terser = require(path.join(root, 'third_party', 'terser'));

const ast = terser.AST_Node.from_mozilla_ast(acorn.parse(fs.readFileSync(scriptIn, 'utf8'), { ecmaVersion: 2020 }));
ast.figure_out_scope({});
ast.compute_char_frequency({});
ast.mangle_names({});
fs.writeFileSync(scriptOut, ast.print_to_string({ beautify: false }) + '\n');

// Comments out, every run of white space one space, none around the punctuation of rules.
const style = fs.readFileSync(styleIn, 'utf8')
  .replace(/\/\*[\s\S]*?\*\//g, '')
  .replace(/\s+/g, ' ')
  .replace(/\s*([{};,])\s*/g, '$1')
  .replace(/;}/g, '}')
  .replace(/: /g, ':')
  .trim();
fs.writeFileSync(styleOut, style + '\n');
