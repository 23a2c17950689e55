// Shrinks the page's script and style before they are pasted into its markup.
// Usage: node minify_page.cjs EMSCRIPTEN_ROOT page.js out.js page.css out.css
//   page.js: the modules joined (bundle_page.cjs)
'use strict';
const fs = require('fs');
const mangle = require('./mangle.cjs');

const [root, scriptIn, scriptOut, styleIn, styleOut] = process.argv.slice(2);
fs.writeFileSync(scriptOut, mangle(fs.readFileSync(scriptIn, 'utf8'), root) + '\n');

// Comments out, every run of white space one space, none around the punctuation of rules.
const style = fs.readFileSync(styleIn, 'utf8')
  .replace(/\/\*[\s\S]*?\*\//g, '')
  .replace(/\s+/g, ' ')
  .replace(/\s*([{};,])\s*/g, '$1')
  .replace(/;}/g, '}')
  .replace(/: /g, ':')
  .trim();
fs.writeFileSync(styleOut, style + '\n');
