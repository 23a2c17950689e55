// Saves what the page shows in the engine GAIKAKU_ENGINE names, to look at: a device-pixel
// screenshot at a few classroom window sizes, and the canvas read back through the page.
// Usage: GAIKAKU_ENGINE=webkit node look.mjs [OUTPUT_DIR]   (default: a new folder in /tmp)
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { engine, launchBrowser, openPage, playScript } from './helpers.mjs';

const out = process.argv[2] ?? mkdtempSync(join(tmpdir(), 'gaikaku-look-'));
mkdirSync(out, { recursive: true });
const script = '2{right}{up}81234';  // a quadrilateral, its exterior angles gathering
const windows = [
  { width: 1366, height: 768, scale: 1 },
  { width: 1920, height: 1080, scale: 1 },
  { width: 810, height: 1080, scale: 2, touch: true },
];

const browser = await launchBrowser();
try {
  for (const w of windows) {
    const page = await openPage(browser, { ...w, touch: !!w.touch && engine.can.touch });
    try {
      await playScript(page, script);
      const name = `${engine.name}-${w.width}x${w.height}@${w.scale}`;
      writeFileSync(join(out, `${name}.png`), await page.screenshot());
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
