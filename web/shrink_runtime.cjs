// Shortens the names inside emscripten's runtime script of the finished page, in place: emcc
// only takes the spaces out of it. The script is marked for Chromium to compile all its functions
// as it reads it: nearly all of them run as the program starts, and compiling each on its first
// call would read it twice.
// Usage: node shrink_runtime.cjs EMSCRIPTEN_ROOT gaikaku.html
'use strict';
const fs = require('fs');
const mangle = require('./mangle.cjs');

const EAGER = '//# allFunctionsCalledOnLoad\n';
const [root, file] = process.argv.slice(2);
const html = fs.readFileSync(file, 'utf8');
const start = html.lastIndexOf('<script>', html.indexOf('var createGaikaku')) + '<script>'.length;
const end = html.indexOf('</script>', start);
if (start < '<script>'.length || end < 0) throw new Error(`${file}: no runtime script`);
fs.writeFileSync(file, html.slice(0, start) + EAGER + mangle(html.slice(start, end), root) + '\n' + html.slice(end));
