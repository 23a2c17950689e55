// Shared pieces of the browser tests: the engine, the page, key scripts and reference frames.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';
import assert from 'node:assert/strict';
import { test as nodeTest } from 'node:test';

import { can, engineName, isEngineFailure, launch } from './drivers/index.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');

export const WIDTH = 640;
export const HEIGHT = 400;

// The page and the native replay tool to compare with; scripts/test-web.sh sets both.
export const pagePath = resolve(process.env.GAIKAKU_PAGE ?? join(repo, 'build/web/web/gaikaku.html'));
export const replayPath = resolve(
  process.env.GAIKAKU_REPLAY ?? join(repo, 'build/web-native/gaikaku-replay'));
export const pageUrl = pathToFileURL(pagePath).href;

// The engine under test (GAIKAKU_ENGINE: chromium, firefox or webkit) and what it can do.
export const engine = { name: engineName, can };

export function launchBrowser() {
  return launch();
}

// Runs a check, and runs it once more when the engine itself failed under it (isEngineFailure:
// a crashed page, a lost driver session), saying so through `t.diagnostic`; a failed check, or
// a second failure of the engine, fails.
export async function retryingEngineFailure(t, check) {
  try {
    return await check(t);
  } catch (error) {
    if (!isEngineFailure(error)) throw error;
    // Where in the tests the engine failed: the first line of the stack outside node_modules.
    const where = (error.stack ?? '').split('\n').slice(1).find((line) => /\.mjs:\d+/.test(line) && !/node_modules/.test(line));
    const reason = `${error.name}: ${error.message.split('\n')[0] || '(no message)'}${where ? `, ${where.trim()}` : ''}`;
    t.diagnostic(`retried once: ${engine.name} failed itself, not the check (${reason})`);
    return check(t);
  }
}

// node:test's test(), each check retried once should the engine fail under it (see above).
export function test(name, options, check) {
  if (typeof options === 'function') [options, check] = [{}, options];
  return nodeTest(name, options, (t) => retryingEngineFailure(t, check));
}

// A palette of the console's, read from its C++ table: the screen's (palette.h), so that the
// page's own copy is checked too, and the paper picture's (paper_palette.h).
function readPalette(file) {
  const text = readFileSync(join(repo, 'console', file), 'utf8');
  const rows = [...text.matchAll(/\{0x([0-9a-f]{2}), 0x([0-9a-f]{2}), 0x([0-9a-f]{2})\}/gi)];
  assert.equal(rows.length, 16, `console/${file} should hold 16 colours`);
  return rows.map((m) => [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)]);
}
export const palette = readPalette('palette.h');
export const paperPalette = readPalette('paper_palette.h');
const paletteByRgb = new Map(palette.map(([r, g, b], i) => [(r << 16) | (g << 8) | b, i]));

// Palette number of one RGB colour, or -1 for a colour not in the palette.
export function paletteIndexOf(r, g, b) {
  const index = paletteByRgb.get((r << 16) | (g << 8) | b);
  return index === undefined ? -1 : index;
}

// Opens the page from file:// in a window of width x height CSS px at a device scale, with or
// without a touch screen, and waits for the menu and the page's controls. The driver records
// every request, console message and page error.
export async function openPage(browser, options = {}) {
  const page = await browser.open(pageUrl, options);
  await waitIdle(page);
  // The keys and buttons join the page after the first picture (page/drawing.mjs, revealControls).
  await page.waitFor(() => !document.body.classList.contains('starting'), undefined,
    { what: 'the page to show its controls' });
  return page;
}

const short = (url) => (url.length > 120 ? `${url.slice(0, 120)}...` : url);

// Nothing but the file itself and inline data was asked for, nothing was refused, and nothing
// went wrong on the page.
export async function assertCleanLog(page) {
  const { problems, requests, blocked } = await page.record();
  assert.deepEqual(problems, []);
  assert.deepEqual(blocked, []);
  assert.deepEqual(requests.filter((url) => !/^(file|data|blob):/.test(url)).map(short), []);
}

// Waits until the program sleeps in a key wait with nothing queued ('waiting'), or has ended
// ('ended'), and says which.
export function waitIdle(page) {
  return page.waitFor(() => {
    const s = window.gaikaku;
    if (!s || s.starts === 0) return null;
    if (s.ended) return 'ended';
    return s.waiting && s.queued === 0 ? 'waiting' : null;
  }, undefined, { what: 'the program to wait for a key' });
}

// The canvas (the page's picture unless `selector` names another) as palette numbers, row by
// row; fails on any colour outside the palette.
export async function canvasFrame(page, selector = '#screen') {
  const { width, height, rgba } = await page.canvasPixels(selector);
  assert.equal(width, WIDTH);
  assert.equal(height, HEIGHT);
  const frame = new Uint8Array(WIDTH * HEIGHT);
  for (let i = 0; i < frame.length; i++) {
    const p = i * 4;
    const index = paletteIndexOf(rgba[p], rgba[p + 1], rgba[p + 2]);
    if (index < 0 || rgba[p + 3] !== 255) {
      assert.fail(`canvas pixel (${i % WIDTH}, ${Math.floor(i / WIDTH)}) is ${rgba.slice(p, p + 4)}, not a palette colour`);
    }
    frame[i] = index;
  }
  return frame;
}

// Waits until the page has fitted itself to the current window.
export function waitFitted(page) {
  return page.waitFor(() => window.gaikaku.fitted === `${window.innerWidth}x${window.innerHeight}@${window.devicePixelRatio}`,
    undefined, { what: 'the page to fit the window' });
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

// The bytes of the replay tool's paper picture after `script` (--paper --png, 640 x 400): the
// screen's palette numbers with each angle dot's shape on the ground round it.
export function replayPaperPng(script) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-web-'));
  try {
    const file = join(dir, 'paper.png');
    execFileSync(replayPath, ['--keys', script, '--paper', '--png', file]);
    return readFileSync(file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function replayState(script) {
  return execFileSync(replayPath, ['--keys', script, '--state'], { encoding: 'utf8' });
}

// Where the replay tool says a slot's vertex is after `keys`, in picture pixels: [x, y].
export function vertexOf(keys, slot) {
  const state = replayState(keys);
  const field = (name) => Number(new RegExp(`^${name} (\\S+)$`, 'm').exec(state)[1]);
  return [field(`${slot}X`), field(`${slot}Y`)];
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

// The selector of the one on-screen key labelled with what types `key` (a digit 1-9 or an
// arrow name; a digit that moves a vertex also shows its direction, as in "8↑"); fails unless
// exactly one key has that label.
export async function padKey(page, key) {
  const label = arrowLabels[key] ?? key;
  const found = await page.evaluate((text) => Array.from(document.querySelectorAll('.cluster [data-key]'))
    .filter((button) => new RegExp(`^${text}[↑←→↓]?$`).test(button.textContent))
    .map((button) => button.getAttribute('data-key')), label);
  assert.equal(found.length, 1, `on-screen keys labelled ${label}`);
  return `.cluster [data-key="${found[0]}"]`;
}

// The on-screen keys are hidden at the start where the main pointer is a mouse (in WebKit
// always: its driver has no touch screen): the toggle shows them.
export async function showPadKeys(page) {
  if (!(await page.evaluate(() => window.gaikaku.keys))) {
    await page.click('#keys-toggle');
    await page.waitFor(() => window.gaikaku.keys, undefined, { what: 'the on-screen keys to show' });
    // The program places them (and the picture) in its next wait.
    await waitIdle(page);
  }
}

// Keypad keys typed with NumLock on instead, because the engine cannot send them with it off.
export const numLockOnInstead = new Set();

// Sends one key the way `via` says: 'main' (main-row digits), 'numpad' (keypad, NumLock on),
// 'numlock-off' (keypad with NumLock off: code Numpad8 with key ArrowUp), 'tap' (touch on the
// on-screen key) or 'click' (mouse on it). Arrows and letters always come from the keyboard
// unless tapped or clicked.
export async function sendKey(page, key, via) {
  const isDigit = /^[0-9]$/.test(key);
  const isArrow = key in arrowCodes;
  if ((via === 'tap' || via === 'click') && (isArrow || /^[1-9]$/.test(key))) {
    await showPadKeys(page);
    const button = await padKey(page, key);
    return via === 'tap' ? page.tap(button) : page.click(button);
  }
  if (via === 'numlock-off' && isDigit && key !== '0') {
    const code = `Numpad${key}`;
    if (engine.can.numLockOffKeys.includes(code)) return page.press(code, { numLock: false });
    numLockOnInstead.add(code);
    return page.press(code);
  }
  if (isArrow) return page.press(arrowCodes[key]);
  if (isDigit) return page.press(via === 'numpad' || via === 'numlock-off' ? `Numpad${key}` : `Digit${key}`);
  if (/^[a-z]$/.test(key)) return page.press(`Key${key.toUpperCase()}`);
  if (key === ' ') return page.press('Space');
  throw new Error(`no way to send key ${JSON.stringify(key)}`);
}

// Plays a key script one key at a time, letting the program take each key before the next.
export async function playScript(page, script, via = 'main') {
  for (const key of parseScript(script)) {
    await sendKey(page, key, via);
    await waitIdle(page);
  }
}

// Keys that arrive together, as typed during a redraw: keydown events dispatched from one
// microtask, so that the program cannot run between them in any engine (WebKit runs the
// microtasks after each listener even when a script dispatches the event).
export function dispatchTogether(page, inits) {
  return page.evaluate((list) => new Promise((resolve) => {
    queueMicrotask(() => {
      for (const init of list) window.dispatchEvent(new KeyboardEvent('keydown', { cancelable: true, ...init }));
      resolve();
    });
  }), inits);
}

// Whether an element is shown (not hidden and laid out).
export function isShown(page, selector) {
  return page.evaluate((s) => {
    const element = document.querySelector(s);
    return !!element && !element.closest('[hidden]') && element.getClientRects().length > 0;
  }, selector);
}

// A minimal PNG reader for the screenshots (8-bit RGB or RGBA, not interlaced).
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

// An indexed-colour PNG as the core writes it (4 bits a pixel, two pixels a byte, not
// interlaced, filter type 0 on every row) as its size, its colour table and its pixels' colour
// numbers.
export function readIndexedPng(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'PNG signature');
  let offset = 8;
  let width = 0, height = 0, colours = [];
  const data = [];
  const types = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    types.push(type);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.deepEqual([...body.subarray(8, 13)], [4, 3, 0, 0, 0], 'IHDR: 4 bits, indexed, no interlace');
    } else if (type === 'PLTE') {
      for (let i = 0; i < body.length; i += 3) colours.push([body[i], body[i + 1], body[i + 2]]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  assert.deepEqual(types, ['IHDR', 'PLTE', 'IDAT', 'IEND']);
  const raw = inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width / 2) + 1;
  assert.equal(raw.length, stride * height);
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    assert.equal(raw[y * stride], 0, `row ${y} filter`);
    for (let x = 0; x < width; x++) {
      const byte = raw[y * stride + 1 + (x >> 1)];
      pixels[y * width + x] = x % 2 === 0 ? byte >> 4 : byte & 15;
    }
  }
  return { width, height, colours, pixels };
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
