// Starts the engine GAIKAKU_ENGINE names, opens a page in it and says which version runs and how
// long it took; exits non-zero with the reason when the engine cannot start.
// Usage: GAIKAKU_ENGINE=firefox node drivers/start.mjs
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { engineName, launch } from './index.mjs';

const dir = mkdtempSync(join(tmpdir(), 'gaikaku-start-'));
const file = join(dir, 'start.html');
writeFileSync(file, '<!doctype html><title>start</title><script>document.title += "ed"</script>');
const started = Date.now();
try {
  const browser = await launch();
  try {
    const page = await browser.open(pathToFileURL(file).href);
    const title = await page.evaluate(() => document.title);
    await page.close();
    if (title !== 'started') throw new Error(`the page says ${JSON.stringify(title)}`);
  } finally {
    await browser.close();
  }
  console.log(`# ${engineName} ${browser.version}: starts and opens a page (${Date.now() - started} ms)`);
} catch (error) {
  console.log(`Bail out! ${engineName} cannot start: ${error.message.split('\n')[0]}`);
  process.exitCode = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
