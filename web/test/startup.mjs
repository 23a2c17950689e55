// Start-up of the page from file:// in the engine GAIKAKU_ENGINE names (Chromium by default):
// time from navigation start to the first menu frame on the canvas (median of several fresh
// loads), and the size of the file.
// Usage: [GAIKAKU_ENGINE=firefox] node startup.mjs [RUNS]   (GAIKAKU_PAGE names the page; see helpers.mjs)
import { readFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { gzipSync } from 'node:zlib';

import { engine, launchBrowser, pagePath, pageUrl } from './helpers.mjs';

const runs = Number(process.argv[2] ?? 15);
const bytes = readFileSync(pagePath);
const gzipped = gzipSync(bytes, { level: 9 }).length;

const browser = await launchBrowser();
const samples = [];
try {
  for (let i = 0; i < runs; i++) {
    const page = await browser.open(pageUrl, { width: 1280, height: 900 });
    samples.push(await page.waitFor(() => {
      const mark = performance.getEntriesByName('gaikaku-first-frame')[0];
      if (!mark) return null;
      const navigation = performance.getEntriesByType('navigation')[0];
      return { frame: mark.startTime, received: navigation.responseEnd, parsed: navigation.domInteractive };
    }));
    await page.close();
  }
} finally {
  await browser.close();
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const frames = samples.map((s) => s.frame);
const parsed = samples.map((s) => s.parsed);
const received = samples.map((s) => s.received);
const own = samples.map((s) => s.frame - s.received);
const ms = (value) => `${value.toFixed(1)} ms`;
console.log(`page: ${pagePath}`);
console.log(`engine: ${engine.name} ${browser.version}`);
console.log(`file size: ${bytes.length} bytes (${(bytes.length / 1024).toFixed(1)} KiB), ` +
  `gzipped ${gzipped} bytes (${(gzipped / 1024).toFixed(1)} KiB)`);
console.log(`navigation start to first menu frame on the canvas, ${runs} fresh loads: ` +
  `median ${ms(median(frames))}, min ${ms(Math.min(...frames))}, max ${ms(Math.max(...frames))}`);
console.log(`  file read (responseEnd): median ${ms(median(received))}; HTML parsed and scripts run ` +
  `(domInteractive): median ${ms(median(parsed))}`);
console.log(`  the page's own part, file read to first frame: median ${ms(median(own))}, ` +
  `min ${ms(Math.min(...own))}, max ${ms(Math.max(...own))}`);
console.log(`machine: ${cpus().length} x ${cpus()[0]?.model ?? 'unknown CPU'}`);
