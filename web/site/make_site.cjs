// Makes the page's site folder: index.html (the page with its manifest, home-screen tags and
// site script), the manifest, the icons, the site script, the QR encoder and the service worker.
// Usage: node make_site.cjs EMSCRIPTEN_ROOT gaikaku.html QRCODE_JS OUT_DIR
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const mangle = require('../mangle.cjs');

const [root, pageFile, encoderFile, out] = process.argv.slice(2);
const here = __dirname;
const read = (name) => fs.readFileSync(path.join(here, name), 'utf8');

// Replaces `from` in `text` once; a page that no longer holds it is a build fault.
function replaceOnce(text, from, to) {
  const at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + 1) >= 0) throw new Error(`make_site: "${from}" not found once in the page`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

let page = fs.readFileSync(pageFile, 'utf8');
// The site's own files may be loaded: its script, manifest, icons and service worker.
page = replaceOnce(page, "script-src 'unsafe-inline'", "script-src 'self' 'unsafe-inline'");
page = replaceOnce(page, 'img-src data: blob:;', "img-src 'self' data: blob:; manifest-src 'self'; worker-src 'self';");
// A class's page reaches its broker over a WebSocket (web/class/pupil.js) and reads class.json.
page = replaceOnce(page, 'connect-src data:', "connect-src data: 'self' ws: wss:");
page = replaceOnce(page, '</head>', [
  '<link rel="manifest" href="manifest.webmanifest">',
  '<meta name="theme-color" content="#000000">',
  '<link rel="icon" href="icons/icon-192.png">',
  '<link rel="apple-touch-icon" href="icons/apple-touch-icon.png">',
  '<meta name="apple-mobile-web-app-capable" content="yes">',
  '<meta name="mobile-web-app-capable" content="yes">',
  '<meta name="apple-mobile-web-app-title" content="外角の和">',
  '<meta name="apple-mobile-web-app-status-bar-style" content="black">',
  `<style>${minifyStyle(read('site.css'))}</style>`,
  '<script src="site.js" defer></script>',
  '</head>'].join('\n'));
const saveButton = '<button id="save" type="button" aria-controls="save-box">画像を保存</button>';
page = replaceOnce(page, saveButton,
  `${saveButton}\n  <button id="share" type="button" hidden>生徒の端末で開く</button>`);
page = replaceOnce(page, '<noscript>', [
  '<div id="share-box" hidden role="dialog" aria-label="生徒の端末で開くアドレス">',
  '  <canvas id="share-code" role="img" aria-label="QR コード"></canvas>',
  '  <p id="share-start"></p>',
  '  <p id="share-address"></p>',
  '</div>',
  '<div id="site-notice" hidden role="status" aria-live="polite"></div>',
  '<noscript>'].join('\n'));

// The encoder keeps its licence notice (everything up to its first line of code).
const encoder = fs.readFileSync(encoderFile, 'utf8');
const notice = encoder.slice(0, encoder.search(/^var /m)).trim();

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(path.join(out, 'icons'), { recursive: true });
const files = {
  'index.html': page,
  'manifest.webmanifest': JSON.stringify(JSON.parse(read('manifest.webmanifest'))),
  'site.js': mangle(read('site.js'), root) + '\n',
  'qrcode.js': `${notice}\n${mangle(encoder, root)}\n`,
};
for (const icon of fs.readdirSync(path.join(here, 'icons'))) {
  files[`icons/${icon}`] = fs.readFileSync(path.join(here, 'icons', icon));
}
// The worker's version: the other files' contents, so that any change is a new version.
const hash = crypto.createHash('sha256');
for (const name of Object.keys(files).sort()) hash.update(name).update('\0').update(files[name]).update('\0');
const version = hash.digest('hex').slice(0, 16);
const stored = ['./', ...Object.keys(files).sort()];
files['sw.js'] = mangle(read('sw.js').replace('@VERSION@', version).replace('@FILES@', JSON.stringify(stored)), root) + '\n';
for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(out, name), content);
console.log(`site ${version}: ${out}`);

function minifyStyle(style) {
  return style.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s+/g, ' ').replace(/\s*([{};,])\s*/g, '$1')
    .replace(/;}/g, '}').replace(/: /g, ':').trim();
}
