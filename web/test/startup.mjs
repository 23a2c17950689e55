// Start-up of the page from file:// in the engine GAIKAKU_ENGINE names (Chromium by default):
// time from navigation start to the first menu frame on the canvas, side by side with a bare page
// that puts one black 640 x 400 frame on a canvas (fresh loads taken in turn, medians and their
// ratio), the same page opened by a link to a moment of 1,000 keys (its first frame against the
// plain page's), and the size of the file.
// Usage: [GAIKAKU_ENGINE=firefox] node startup.mjs [RUNS] [--phases]
//   (GAIKAKU_PAGE names the page; see helpers.mjs)
//   --phases  also loads a copy of the page with marks added at the steps of its start, and
//             prints when each step began (medians), to see where the time goes.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { engine, launchBrowser, pagePath, pageUrl } from './helpers.mjs';

const args = process.argv.slice(2);
const runs = Number(args.find((a) => /^\d+$/.test(a)) ?? 15);
const phases = args.includes('--phases');
const bytes = readFileSync(pagePath);
const gzipped = gzipSync(bytes, { level: 9 }).length;

// The least a page can do to show the picture's first frame: one black frame by putImageData.
const bare = `<!doctype html>
<html lang="ja"><head><meta charset="utf-8"><title>bare</title></head>
<body style="margin:0;background:#000">
<canvas id="screen" width="640" height="400"></canvas>
<script>
var context = document.getElementById('screen').getContext('2d', { alpha: false });
var image = context.createImageData(640, 400);
new Uint32Array(image.data.buffer).fill(0xff000000);
context.putImageData(image, 0, 0);
performance.mark('gaikaku-first-frame');
</script>
</body></html>
`;
const dir = mkdtempSync(join(tmpdir(), 'gaikaku-startup-'));
const barePath = join(dir, 'bare.html');
writeFileSync(barePath, bare);

// The steps of the page's start, each marked where its code begins in the built page.
const steps = [
  ['head parsed', '<head>', '<head><script>performance.mark("head parsed")</script>'],
  ['runtime script', '<script>\n\nvar createGaikaku', '<script>performance.mark("runtime script")</script><script>\n\nvar createGaikaku'],
  ['page script', "(function () {\n  'use strict';", "(function () {\n  'use strict'; performance.mark('page script');"],
  ['module decoded', 'var module;try{module=new WebAssembly.Module(bytes)', 'var module;performance.mark("module decoded");try{module=new WebAssembly.Module(bytes)'],
  ['module compiled', 'receiveInstance(new WebAssembly.Instance(module,imports))', 'performance.mark("module compiled");receiveInstance(new WebAssembly.Instance(module,imports))'],
  ['main', 'onRuntimeInitialized: function () {', "onRuntimeInitialized: function () { performance.mark('main');"],
  ['layout measured', 'layouts: measureLayouts,', "layouts: function () { var l = measureLayouts(); performance.mark('layout measured'); return l; },"],
  ['layout shown', 'showLayout: showLayout,', "showLayout: function (a, b, c, d, e) { showLayout(a, b, c, d, e); performance.mark('layout shown'); },"],
  ['frame composed', 'present: function (image) {', "present: function (image) { if (!status.frames) performance.mark('frame composed');"],
];
const markedPath = join(dir, 'marked.html');
if (phases) {
  let html = bytes.toString('utf8');
  for (const [name, find, replace] of steps) {
    if (!html.includes(find)) console.log(`(step "${name}" not found in this build of the page)`);
    html = html.replace(find, replace);
  }
  writeFileSync(markedPath, html);
}

// One fresh load: navigation start to the first frame's mark, and to the first paint that
// shows it (first contentful paint, where the engine reports paints).
async function load(browser, url) {
  const page = await browser.open(url, { width: 1280, height: 900 });
  try {
    return await page.waitFor(() => {
      const mark = performance.getEntriesByName('gaikaku-first-frame')[0];
      const paints = (PerformanceObserver.supportedEntryTypes ?? []).includes('paint');
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      if (!mark || (paints && !paint)) return null;
      const navigation = performance.getEntriesByType('navigation')[0];
      const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]));
      return {
        frame: mark.startTime, paint: paint ? paint.startTime : null, received: navigation.responseEnd,
        parsed: navigation.domInteractive, marks,
      };
    });
  } finally {
    await page.close();
  }
}

const browser = await launchBrowser();
// A link to the moment after a thousand keys: a hexagon edited 995 times, gathered.
const linkScript = '4' + '{right}{up}{left}{down}{right}'.repeat(199) + '1' + 'xxx';
const linkUrl = `${pageUrl}#keys=${encodeURIComponent(linkScript)}`;
const samples = { page: [], bare: [], marked: [], link: [] };
try {
  for (let i = 0; i < runs; i++) {
    samples.page.push(await load(browser, pageUrl));
    samples.bare.push(await load(browser, pathToFileURL(barePath).href));
    samples.link.push(await load(browser, linkUrl));
    if (phases) samples.marked.push(await load(browser, pathToFileURL(markedPath).href));
  }
} finally {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const of = (which, field) => samples[which].map((s) => s[field]);
const frames = of('page', 'frame');
const own = samples.page.map((s) => s.frame - s.received);
console.log(`page: ${pagePath}`);
console.log(`engine: ${engine.name} ${browser.version}`);
console.log(`file size: ${bytes.length} bytes (${(bytes.length / 1024).toFixed(1)} KiB), ` +
  `gzipped ${gzipped} bytes (${(gzipped / 1024).toFixed(1)} KiB)`);
console.log(`navigation start to first menu frame on the canvas, ${runs} fresh loads: ` +
  `median ${ms(median(frames))}, min ${ms(Math.min(...frames))}, max ${ms(Math.max(...frames))}`);
console.log(`  file read (responseEnd): median ${ms(median(of('page', 'received')))}; HTML parsed and scripts run ` +
  `(domInteractive): median ${ms(median(of('page', 'parsed')))}`);
console.log(`  the page's own part, file read to first frame: median ${ms(median(own))}, ` +
  `min ${ms(Math.min(...own))}, max ${ms(Math.max(...own))}`);
console.log(`bare page (one black frame by putImageData), the same loads in turn: ` +
  `median ${ms(median(of('bare', 'frame')))}`);
const paints = of('page', 'paint').every((t) => t !== null) && of('bare', 'paint').every((t) => t !== null);
console.log(`ratio page / bare page, first frame: ${(median(frames) / median(of('bare', 'frame'))).toFixed(2)}; ` +
  (paints ? `first contentful paint: ${ms(median(of('page', 'paint')))} / ${ms(median(of('bare', 'paint')))} = ` +
    `${(median(of('page', 'paint')) / median(of('bare', 'paint'))).toFixed(2)}` : `no paint timing in ${engine.name}`));
const linked = of('link', 'frame');
console.log(`the page opened by a link of ${linkScript.length} characters (1,000 keys), the same loads in turn: ` +
  `first frame median ${ms(median(linked))}; ratio link / no link: ${(median(linked) / median(frames)).toFixed(2)}`);
if (phases) {
  console.log('steps of the page\'s start in the marked copy (median time from navigation start, and the step\'s share):');
  const names = ['head parsed', ...steps.slice(1).map(([name]) => name), 'gaikaku-first-frame'];
  let previous = median(samples.marked.map((s) => s.received));
  console.log(`  ${'file read'.padEnd(22)} ${ms(previous).padStart(9)}`);
  for (const name of names) {
    const times = samples.marked.map((s) => s.marks[name]).filter((t) => t !== undefined);
    if (!times.length) continue;
    const at = median(times);
    console.log(`  ${(name === 'gaikaku-first-frame' ? 'first frame' : name).padEnd(22)} ${ms(at).padStart(9)}  (+${ms(at - previous)})`);
    previous = at;
  }
}
console.log(`machine: ${cpus().length} x ${cpus()[0]?.model ?? 'unknown CPU'}`);
