// Shared pieces of the browser tests: the browser, the page, key scripts and reference frames.
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';
import assert from 'node:assert/strict';

import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');

export const WIDTH = 640;
export const HEIGHT = 400;

// The page and the native replay tool to compare with; scripts/test-web.sh sets both.
export const pagePath = resolve(process.env.GAIKAKU_PAGE ?? join(repo, 'build-web/web/gaikaku.html'));
export const replayPath = resolve(
  process.env.GAIKAKU_REPLAY ?? join(repo, 'build-web-native/gaikaku-replay'));
export const pageUrl = pathToFileURL(pagePath).href;

// The chromium on PATH (or $CHROMIUM): nothing is downloaded.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium package)');
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-quic'],
  });
}

// The console's palette, read from the C++ table so that the page's own copy is checked too.
export const palette = (() => {
  const text = readFileSync(join(repo, 'console/palette.h'), 'utf8');
  const rows = [...text.matchAll(/\{0x([0-9a-f]{2}), 0x([0-9a-f]{2}), 0x([0-9a-f]{2})\}/gi)];
  assert.equal(rows.length, 16, 'console/palette.h should hold 16 colours');
  return rows.map((m) => [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)]);
})();
const paletteByRgb = new Map(palette.map(([r, g, b], i) => [(r << 16) | (g << 8) | b, i]));

// Palette number of one RGB colour, or -1 for a colour not in the palette.
export function paletteIndexOf(r, g, b) {
  const index = paletteByRgb.get((r << 16) | (g << 8) | b);
  return index === undefined ? -1 : index;
}

// Opens the page from file:// and waits for the menu. Every request, console message and page
// error is recorded; any request that is not for the file itself or inline data is refused.
export async function openPage(browser, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, ...contextOptions });
  const log = { requests: [], refused: [], problems: [] };
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (/^(file|data|blob):/.test(url)) return route.continue();
    log.refused.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('request', (request) => log.requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      log.problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => log.problems.push(`page error: ${error.message}`));
  page.on('crash', () => log.problems.push('page crashed'));
  await page.goto(pageUrl);
  await waitIdle(page);
  return { context, page, log };
}

// Nothing but the file itself and inline data was asked for, and nothing went wrong on the page.
export function assertCleanLog(log) {
  assert.deepEqual(log.problems, []);
  assert.deepEqual(log.refused, []);
  for (const url of log.requests) assert.match(url, /^(file|data|blob):/);
}

// Waits until the program sleeps in a key wait with nothing queued, or has ended.
export async function waitIdle(page) {
  await page.waitForFunction(() => {
    const s = window.gaikaku;
    return s && s.starts > 0 && ((s.waiting && s.queued === 0) || s.ended);
  });
}

// The canvas as palette numbers, row by row; fails on any colour outside the palette.
export async function canvasFrame(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  const png = decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  assert.equal(png.width, WIDTH);
  assert.equal(png.height, HEIGHT);
  const { pixels, channels } = png;
  const frame = new Uint8Array(WIDTH * HEIGHT);
  for (let i = 0; i < frame.length; i++) {
    const p = i * channels;
    const index = paletteIndexOf(pixels[p], pixels[p + 1], pixels[p + 2]);
    if (index < 0 || (channels === 4 && pixels[p + 3] !== 255)) {
      assert.fail(`canvas pixel (${i % WIDTH}, ${Math.floor(i / WIDTH)}) is ${pixels.slice(p, p + channels)}, not a palette colour`);
    }
    frame[i] = index;
  }
  return frame;
}

// Waits until the page has fitted itself to the current window.
export async function waitFitted(page) {
  await page.waitForFunction(() => window.gaikaku.fitted === `${window.innerWidth}x${window.innerHeight}@${window.devicePixelRatio}`);
}

// The replay tool's final picture for a key script, as palette numbers.
export function replayFrame(script) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-web-'));
  try {
    const file = join(dir, 'screen.pgm');
    execFileSync(replayPath, ['--keys', script, '--screen', file]);
    return parsePgm(readFileSync(file));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function replayState(script) {
  return execFileSync(replayPath, ['--keys', script, '--state'], { encoding: 'utf8' });
}

function parsePgm(bytes) {
  const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(bytes.subarray(0, 32).toString('latin1'));
  assert.ok(header, 'replay wrote no PGM');
  assert.equal(Number(header[1]), WIDTH);
  assert.equal(Number(header[2]), HEIGHT);
  return new Uint8Array(bytes.subarray(header[0].length, header[0].length + WIDTH * HEIGHT));
}

// Fails with where and how often two frames of palette numbers differ.
export function assertSameFrame(actual, expected, what) {
  assert.equal(actual.length, expected.length);
  let count = 0;
  let first = -1;
  for (let i = 0; i < actual.length; i++) {
    if (actual[i] !== expected[i]) {
      if (first < 0) first = i;
      count++;
    }
  }
  if (count > 0) {
    const x = first % WIDTH;
    const y = Math.floor(first / WIDTH);
    assert.fail(`${what}: ${count} pixels differ from the replay tool's picture; first at (${x}, ${y}): ` +
      `page ${actual[first]}, replay ${expected[first]}`);
  }
}

// Key scripts in the replay tool's notation: one character per key, {right} {left} {up} {down}.
export function parseScript(script) {
  const keys = [];
  for (let i = 0; i < script.length; i++) {
    if (script[i] === '{') {
      const close = script.indexOf('}', i);
      keys.push(script.slice(i + 1, close));
      i = close;
    } else {
      keys.push(script[i]);
    }
  }
  return keys;
}

export function toScript(keys) {
  return keys.map((key) => (key.length > 1 ? `{${key}}` : key)).join('');
}

const arrowCodes = { right: 'ArrowRight', left: 'ArrowLeft', up: 'ArrowUp', down: 'ArrowDown' };
const arrowLabels = { right: '→', left: '←', up: '↑', down: '↓' };
// What a keypad key types with NumLock off, and its Windows key code.
const numLockOff = {
  1: ['End', 35], 2: ['ArrowDown', 40], 3: ['PageDown', 34], 4: ['ArrowLeft', 37], 5: ['Clear', 12],
  6: ['ArrowRight', 39], 7: ['Home', 36], 8: ['ArrowUp', 38], 9: ['PageUp', 33],
};

// The on-screen key that types `key` (a digit 1-9 or an arrow name); a digit that moves a vertex
// also shows its direction.
export function padKey(page, key) {
  const label = arrowLabels[key] ?? key;
  return page.locator('.cluster [data-key]').filter({ hasText: new RegExp(`^${label}[↑←→↓]?$`) });
}

// The on-screen keys are hidden at the start where the main pointer is a mouse.
export async function showPadKeys(page) {
  if (!(await page.evaluate(() => window.gaikaku.keys))) {
    await page.locator('#keys-toggle').click();
    await page.waitForFunction(() => window.gaikaku.keys);
  }
}

// Sends one key the way `via` says: 'main' (main-row digits), 'numpad', 'numlock-off' (keypad
// with NumLock off, through the DevTools protocol), 'tap' (touch on the on-screen key) or
// 'click' (mouse on it). Arrows and letters always come from the keyboard unless tapped.
export async function sendKey(page, key, via, cdp) {
  const isDigit = /^[0-9]$/.test(key);
  const isArrow = key in arrowCodes;
  if ((via === 'tap' || via === 'click') && (isArrow || /^[1-9]$/.test(key))) {
    await showPadKeys(page);
    const button = padKey(page, key);
    if (via === 'tap') await button.tap();
    else await button.click();
    return;
  }
  if (via === 'numlock-off' && isDigit && key !== '0') {
    const [name, keyCode] = numLockOff[key];
    for (const type of ['rawKeyDown', 'keyUp']) {
      await cdp.send('Input.dispatchKeyEvent', {
        type, code: `Numpad${key}`, key: name, windowsVirtualKeyCode: keyCode, location: 3,
      });
    }
    return;
  }
  if (isArrow) return page.keyboard.press(arrowCodes[key]);
  if (isDigit) return page.keyboard.press(via === 'numpad' || via === 'numlock-off' ? `Numpad${key}` : `Digit${key}`);
  if (/^[a-z]$/.test(key)) return page.keyboard.press(`Key${key.toUpperCase()}`);
  if (key === ' ') return page.keyboard.press('Space');
  throw new Error(`no way to send key ${JSON.stringify(key)}`);
}

// Plays a key script one key at a time, letting the program take each key before the next.
export async function playScript(page, script, via = 'main') {
  const cdp = via === 'numlock-off' ? await page.context().newCDPSession(page) : null;
  for (const key of parseScript(script)) {
    await sendKey(page, key, via, cdp);
    await waitIdle(page);
  }
  if (cdp) await cdp.detach();
}

// A minimal PNG reader for Chromium's screenshots (8-bit RGB or RGBA, not interlaced).
export function decodePng(bytes) {
  assert.equal(bytes.readUInt32BE(0), 0x89504e47, 'not a PNG');
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'PNG bit depth');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `PNG colour type ${body[9]}`);
      assert.equal(body[12], 0, 'interlaced PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = new Uint8Array(width * height * channels);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// A small seeded generator, so that a random key run can be repeated exactly.
export function randomSource(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
