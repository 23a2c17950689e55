// The page's sharp scaling measured two ways in the engine GAIKAKU_ENGINE names (Chromium by
// default), side by side at the picture sizes the page shows in windows of 1024x768, 1366x768
// and 1920x1080: the browser's canvases as the page draws them (drawing.mjs: the frame converted
// to canvas bytes and put on the 640 x 400 canvas, enlarged nearest-neighbour to the whole
// multiple, reduced linearly to the size) against the core's SharpReduction in WebAssembly (the
// frame reduced straight to canvas bytes of the size, put on the canvas). Each frame is read back
// one pixel, so that the canvas's deferred drawing is done within the frame measured. The frame
// is a lesson's picture from the replay tool. A benchmark, not a test: it prints, it checks nothing.
// Usage: [GAIKAKU_ENGINE=firefox] node scaling-bench.mjs [FRAMES]
//   GAIKAKU_SCALING_BENCH: the benchmark's module (default gaikaku-scaling-bench.js beside the page)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { engine, launchBrowser, pagePath, pageUrl, replayFrame } from './helpers.mjs';

const frames = Number(process.argv[2] ?? 300);
const windows = [[1024, 768], [1366, 768], [1920, 1080]];
const modulePath = process.env.GAIKAKU_SCALING_BENCH ?? join(dirname(pagePath), 'gaikaku-scaling-bench.js');
// A hexagon being edited: lines, dots, letters and text, as a lesson's picture has them.
const frame = replayFrame('4{right}{right}{up}{up}{left}');

const bench = `<!doctype html>
<html><head><meta charset="utf-8"><title>scaling</title></head>
<body style="margin:0;background:#000">
<canvas id="screen" width="640" height="400"></canvas><canvas id="view"></canvas><canvas id="core"></canvas>
<script>${readFileSync(modulePath, 'utf8')}</script>
<script>
window.ready = createScalingBench().then((m) => {
  const bench = m._BenchNew();
  const screen = document.getElementById('screen').getContext('2d', { alpha: false });
  const view = document.getElementById('view'), core = document.getElementById('core');
  const middle = document.createElement('canvas');
  const image = (at, width, height) => new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, at, width * height * 4), width, height);
  // One frame each way, in ms: [the browser's canvases, the core's reduction, both canvases].
  window.measure = (palette, width, height, count) => {
    m.HEAPU8.set(palette, m._BenchFrame(bench));
    const size = m._BenchFit(bench, width, height);
    const w = size >> 16, h = size & 0xffff, scale = m._BenchWholeScale(bench);
    view.width = core.width = w;
    view.height = core.height = h;
    middle.width = 640 * scale;
    middle.height = 400 * scale;
    const viewContext = view.getContext('2d', { alpha: false });
    const coreContext = core.getContext('2d', { alpha: false });
    const middleContext = middle.getContext('2d', { alpha: false });
    const canvases = () => {
      screen.putImageData(image(m._BenchConvert(bench), 640, 400), 0, 0);
      middleContext.imageSmoothingEnabled = false;
      middleContext.drawImage(screen.canvas, 0, 0, middle.width, middle.height);
      viewContext.imageSmoothingEnabled = true;
      viewContext.imageSmoothingQuality = 'low';
      viewContext.drawImage(middle, 0, 0, w, h);
      viewContext.getImageData(0, 0, 1, 1);
    };
    const reduced = () => {
      coreContext.putImageData(image(m._BenchReduce(bench), w, h), 0, 0);
      coreContext.getImageData(0, 0, 1, 1);
    };
    // The page keeps the 640 x 400 canvas too (the picture's accessible element): the core's way
    // as the page takes it.
    const both = () => {
      screen.putImageData(image(m._BenchConvert(bench), 640, 400), 0, 0);
      reduced();
    };
    const times = [[], [], []];
    for (let i = 0; i < count + 20; i++) {
      [canvases, reduced, both].forEach((draw, k) => {
        const start = performance.now();
        draw();
        if (i >= 20) times[k].push(performance.now() - start);
      });
    }
    return { width: w, height: h, scale, times };
  };
});
</script></body></html>
`;

const dir = mkdtempSync(join(tmpdir(), 'gaikaku-scaling-'));
const benchPath = join(dir, 'scaling.html');
writeFileSync(benchPath, bench);
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (value) => `${value.toFixed(2)} ms`;
const loadAtStart = loadavg();
const browser = await launchBrowser();
try {
  console.log(`engine: ${engine.name} ${browser.version}; ${frames} frames each way, taken in turn`);
  for (const [width, height] of windows) {
    // The picture's size there, as the page shows it with its controls.
    const page = await browser.open(pageUrl, { width, height });
    const picture = await page.waitFor(() => window.gaikaku?.shown > 0 && window.gaikaku.picture
      && { ...window.gaikaku.picture, kind: window.gaikaku.kind }, undefined, { what: 'the page\'s first picture' });
    await page.close();
    const measured = await browser.open(pathToFileURL(benchPath).href, { width, height });
    try {
      await measured.evaluate(() => window.ready);
      const result = await measured.evaluate(([p, w, h, n]) => window.measure(new Uint8Array(p), w, h, n),
        [Array.from(frame), Math.round(picture.width), Math.round(picture.height), frames]);
      const [canvases, core, both] = result.times;
      console.log(`${width}x${height}: the page shows ${result.width}x${result.height} (${picture.kind}, ` +
        `enlarged x${result.scale} first)`);
      console.log(`  browser's canvases: median ${ms(quantile(canvases, 0.5))}, 90th percentile ${ms(quantile(canvases, 0.9))}`);
      console.log(`  core's reduction:   median ${ms(quantile(core, 0.5))}, 90th percentile ${ms(quantile(core, 0.9))}`);
      console.log(`  the same and the 640 x 400 canvas: median ${ms(quantile(both, 0.5))}, 90th percentile ${ms(quantile(both, 0.9))}`);
    } finally {
      await measured.close();
    }
  }
} finally {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
}
console.log(`load average at the start ${loadAtStart.map((l) => l.toFixed(1)).join(' ')}, at the end ` +
  `${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
