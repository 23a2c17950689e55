// Start-up of the page in headless Chromium from file://: time from navigation start to the first
// menu frame on the canvas, side by side with a bare page that puts one black 640 x 400 frame on
// a canvas (fresh loads taken in turn, medians and their ratio), and the size of the file.
// Usage: node startup.mjs [RUNS]   (GAIKAKU_PAGE names the page; see helpers.mjs)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launchBrowser, pagePath, pageUrl } from './helpers.mjs';

const runs = Number(process.argv[2] ?? 15);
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

// One fresh load: navigation start to the first frame's mark, and to the first paint that
// shows it (first contentful paint).
async function load(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  try {
    const page = await context.newPage();
    await page.goto(url, { waitUntil: 'commit' });
    const handle = await page.waitForFunction(() => {
      const mark = performance.getEntriesByName('gaikaku-first-frame')[0];
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      if (!mark || !paint) return null;
      const navigation = performance.getEntriesByType('navigation')[0];
      return { frame: mark.startTime, paint: paint.startTime, received: navigation.responseEnd, parsed: navigation.domInteractive };
    });
    return await handle.jsonValue();
  } finally {
    await context.close();
  }
}

const browser = await launchBrowser();
const samples = { page: [], bare: [] };
try {
  for (let i = 0; i < runs; i++) {
    samples.page.push(await load(browser, pageUrl));
    samples.bare.push(await load(browser, pathToFileURL(barePath).href));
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
console.log(`ratio page / bare page, first frame: ${(median(frames) / median(of('bare', 'frame'))).toFixed(2)}; ` +
  `first contentful paint: ${ms(median(of('page', 'paint')))} / ${ms(median(of('bare', 'paint')))} = ` +
  `${(median(of('page', 'paint')) / median(of('bare', 'paint'))).toFixed(2)}`);
console.log(`machine: ${cpus().length} x ${cpus()[0]?.model ?? 'unknown CPU'}`);
