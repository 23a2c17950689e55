// Moves the page's WebAssembly module out of emscripten's runtime script, where emcc inlined it
// as a base64 data URL, into the loader script at the top of the page (load_module.js), deflated:
// less than half the bytes, and the module compiles while the page is read. Node's zlib at its
// highest level gives the same bytes for the same module on every build.
// Usage: node pack_module.cjs EMSCRIPTEN_ROOT load_module.js gaikaku.html
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const mangle = require('./mangle.cjs');

const [root, loaderFile, file] = process.argv.slice(2);
const html = fs.readFileSync(file, 'utf8');
const inlined = /"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/.exec(html);
if (!inlined) throw new Error(`${file}: no inlined WebAssembly module`);
const wasm = Buffer.from(inlined[1], 'base64');
if (wasm.readUInt32BE(0) !== 0x0061736d) throw new Error(`${file}: the inlined data is no WebAssembly module`);
const packed = zlib.deflateSync(wasm, { level: 9, memLevel: 9 }).toString('base64');
const loader = mangle(fs.readFileSync(loaderFile, 'utf8'), root).replace('"@MODULE@"', () => `"${packed}"`);
if (!loader.includes(packed)) throw new Error(`${loaderFile}: no "@MODULE@" to fill in`);
const marker = '<!--@MODULE_SCRIPT@-->';
if (!html.includes(marker)) throw new Error(`${file}: no ${marker} for the loader script`);
// The runtime keeps an empty name in place of the module: instantiate.js takes the loader's.
const page = html.slice(0, inlined.index) + '""' + html.slice(inlined.index + inlined[0].length);
fs.writeFileSync(file, page.replace(marker, () => `<script>${loader}</script>`));
