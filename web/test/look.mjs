// Saves what the page shows in the engine GAIKAKU_ENGINE names, to look at: a device-pixel
// screenshot at a few classroom window sizes, and the canvas read back through the page; or,
// with --readme, the README's two pictures of the page (docs/screenshots/).
// Usage: GAIKAKU_ENGINE=webkit node look.mjs [OUTPUT_DIR]   (default: a new folder in /tmp)
//        node look.mjs --readme
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engine, launchBrowser, openPage, playScript } from './helpers.mjs';

const readme = process.argv[2] === '--readme';
const out = readme ? resolve(dirname(fileURLToPath(import.meta.url)), '../../docs/screenshots')
  : process.argv[2] ?? mkdtempSync(join(tmpdir(), 'gaikaku-look-'));
mkdirSync(out, { recursive: true });
const script = '2{right}{up}81234';  // a quadrilateral, its exterior angles gathering
const windows = readme ? [
  // A projector with a mouse (keys hidden), and a tablet (keys shown), both 1024 x 768.
  { name: 'web-projector', width: 1024, height: 768, scale: 1, script: '3' },
  { name: 'web-tablet', width: 1024, height: 768, scale: 1, touch: true, script: '2' },
] : [
  { width: 1366, height: 768, scale: 1 },
  { width: 1920, height: 1080, scale: 1 },
  { width: 810, height: 1080, scale: 2, touch: true },
];

const browser = await launchBrowser();
try {
  for (const w of windows) {
    const page = await openPage(browser, { ...w, touch: !!w.touch && engine.can.touch });
    try {
      await playScript(page, w.script ?? script);
      await page.waitFor(() => window.gaikaku.shown === window.gaikaku.frames);
      const name = w.name ?? `${engine.name}-${w.width}x${w.height}@${w.scale}`;
      writeFileSync(join(out, `${name}.png`), await page.screenshot());
      if (readme) continue;
      const canvas = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
      writeFileSync(join(out, `${name}-canvas.png`), Buffer.from(canvas.slice(canvas.indexOf(',') + 1), 'base64'));
    } finally {
      await page.close();
    }
  }
} finally {
  await browser.close();
}
console.log(out);
