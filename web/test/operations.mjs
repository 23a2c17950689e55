// The few page operations the tests of layout, dragging, held keys and saving share, on the
// driver layer (drivers/index.mjs): the page opened at a size, the program settled, fullscreen and
// back, its status,
// drags, held keys and buttons, element centres, the screen's device pixels, and the reasons an
// engine skips a check.
import assert from 'node:assert/strict';

import { WIDTH, assertCleanLog, decodePng, engine, openPage, pageUrl, waitIdle } from './helpers.mjs';

const { can } = engine;

// Why this engine cannot do something, as the reason of a skip (false where it can).
export const cannot = {
  touch: !can.touch && `${engine.name}: no real touch (WebKitGTK delivers WebDriver touch actions as mouse pointers)`,
  scale: (scale) => !can.fractionalScale && !Number.isInteger(scale) &&
    `${engine.name}: device scale ${scale} cannot be set (WebKitGTK takes whole GDK_SCALE values only)`,
  width: (width) => width < can.minWidth &&
    `${engine.name}: the window cannot be ${width} CSS px wide (MiniBrowser's is at least ${can.minWidth})`,
  keyRepeat: !can.keyRepeat && `${engine.name}: a key held down through its driver sends one keydown and no repeats`,
  wheel: !can.wheel && `${engine.name}: its driver sends no mouse wheel events`,
  device: (width, height) => (width > can.maxDevice || height > can.maxDevice) &&
    `${engine.name}: a window of ${width}x${height} device px does not fit its screen (${can.maxDevice} px a side)`,
};

// Opens the page at a window size and device scale, with a touch screen or without (and the
// driver's other options: a desktop browser's touch screen), runs `body(page)` and checks that
// nothing went wrong on the page.
export async function withPageAt(browser, { width = 1280, height = 900, scale = 1, touch = false, ...rest } = {}, body) {
  const page = await openPage(browser, { width, height, scale, touch, ...rest });
  try {
    await body(page);
    await assertCleanLog(page);
  } finally {
    await page.close();
  }
}

// The page's address opening at the moment `script` leads to (a #keys= link).
export const linkOf = (script) => `${pageUrl}#keys=${encodeURIComponent(script)}`;

// Opens the page at an address of its own (a link), waits for its first wait and its controls,
// runs `body(page)` and checks that nothing went wrong on the page.
export async function withPageOpenedAt(browser, url, body) {
  const page = await browser.open(url, { width: 1280, height: 900 });
  try {
    await waitIdle(page);
    await page.waitFor(() => !document.body.classList.contains('starting'), undefined,
      { what: 'the page to show its controls' });
    await body(page);
    await assertCleanLog(page);
  } finally {
    await page.close();
  }
}

// The program sleeps in a key wait with nothing queued, and the picture on show is its last frame.
export async function settle(page) {
  await waitIdle(page);
  await page.waitFor(() => window.gaikaku.shown === window.gaikaku.frames, undefined,
    { what: 'the last frame to be on show' });
}

// Waits until the page's last finished arrangement (status.settled) is newer than generation
// `since` and is the page's as it is now: made for the window's viewport now, fullscreen or
// not, the keys and the bar shown or hidden, as they are now; the program waiting with nothing
// queued and its last frame on show. `viewport` ({ width, height } in CSS px) is the window the
// arrangement must be made for (a window the browser is still resizing is not settled), and
// every other field of `expect` must be as given (full, keys, side, bar, layout). Returns the
// record. `what` names the wait in a failure.
export function waitSettled(page, { since = 0, viewport = null, ...expect } = {}, what = '') {
  return page.waitFor(([after, size, fields]) => {
    const s = window.gaikaku;
    const l = s && s.settled;
    if (!l || l.generation <= after || s.shown !== s.frames || !(s.ended || (s.waiting && s.queued === 0))) return null;
    if (l.viewport !== `${innerWidth}x${innerHeight}@${devicePixelRatio}`) return null;
    if (size && (innerWidth !== size.width || innerHeight !== size.height)) return null;
    const full = !!(document.fullscreenElement || document.webkitFullscreenElement) ||
      matchMedia('(display-mode: fullscreen)').matches;
    const bar = document.body.classList.contains('calm') ? 'hidden' : 'shown';
    if (l.full !== full || l.keys !== s.keys || l.bar !== bar) return null;
    return Object.entries(fields).every(([key, value]) => l[key] === value) ? l : null;
  }, [since, viewport, expect], { what: `the page to settle${what ? ` (${what})` : ''}: ${JSON.stringify({ since, viewport, ...expect })}` });
}

// The generation of the page's last finished arrangement (0: none yet).
export async function generation(page) {
  return page.evaluate(() => window.gaikaku.settled?.generation ?? 0);
}

// Enters fullscreen by the bar's button (clicked or tapped) and waits for the page to have
// settled in it: the browser tells the page of fullscreen and of the window's new size in either
// order (WebKit hides its toolbar after it), so the page is settled only once it is arranged for
// the window the browser gives in fullscreen.
export async function enterFullscreen(page, via = 'click') {
  const since = await generation(page);
  await page[via]('#fullscreen');
  // The label changes as the page refits.
  await page.waitFor(() => document.fullscreenElement === document.documentElement &&
    document.getElementById('fullscreen').textContent === '全画面を終わる', undefined, { what: 'fullscreen' });
  await waitSettled(page, { since, full: true, viewport: await page.fullscreenViewport() }, 'in fullscreen');
}

// Leaves fullscreen by the bar's button and waits for the page to have settled in the window.
export async function leaveFullscreen(page) {
  const since = await generation(page);
  await page.click('#fullscreen');
  await page.waitFor(() => document.fullscreenElement === null &&
    document.getElementById('fullscreen').textContent === '全画面', undefined, { what: 'fullscreen to end' });
  await waitSettled(page, { since, full: false, viewport: page.viewportSize() }, 'out of fullscreen');
}

export function status(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.gaikaku)));
}

// Picture pixels to the page's CSS px, by where the page shows its picture now.
export async function toPage(page) {
  const { picture } = await status(page);
  const scale = picture.width / WIDTH;
  return ([x, y]) => [picture.left + x * scale, picture.top + y * scale];
}

// A drag from (x0, y0) to (x1, y1) in CSS px by 'mouse' (left button) or 'touch' (one finger);
// in `steps` moves through the points between.
export async function drag(page, kind, [x0, y0], [x1, y1], steps = 1) {
  await page.pointerDown(x0, y0, kind);
  await page.pointerMove(x1, y1, { steps });
  await page.pointerUp();
}

// A held on-screen key or history button repeats as a keyboard's key does: first 0.4 s after the
// press, then 15 a second, each repeat timed from the one before.
export const HOLD_DELAY = 400;
export const HOLD_INTERVAL = 1000 / 15;
// The shortest time between a repeat and the press or the repeat before that still keeps to
// `ms`: setTimeout waits whole milliseconds (66 for 1/15 s), and performance.now() is coarsened
// (to 1 ms in Firefox), so that a timer on time may seem up to 1 ms early.
const onTime = (ms) => Math.trunc(ms) - 1;

// Presses at (x, y) by 'mouse' or 'touch' and holds until the page has repeated the press
// `repeats` times (0: until the page has the press), then lets go; waits until a repeat still
// pending then would have come, and the program has taken every key. Returns the page's record
// of the hold (status.hold). The page's own timers decide how long that takes, not the test's.
export async function holdUntilRepeated(page, [x, y], via, repeats) {
  const before = (await status(page)).hold?.pressed ?? null;
  await page.pointerDown(x, y, via);
  await page.waitFor(([n, earlier]) => {
    const hold = window.gaikaku.hold;
    return hold && hold.pressed !== earlier && hold.released === null && hold.count >= n;
  }, [repeats, before], { what: `the page to repeat the held press ${repeats} times`, timeout: 30000 });
  await page.pointerUp();
  await pastPendingRepeats(page);
  return (await status(page)).hold;
}

// Waits on the page past the time the last repeat it asked for was due (its record's `due`: a
// timer of the page's set for later than that comes after it, however late), then until the
// program has taken every key.
export async function pastPendingRepeats(page) {
  await page.evaluate(() => new Promise((resolve) => {
    const due = window.gaikaku.hold?.due;
    setTimeout(resolve, due == null ? 0 : Math.max(0, Math.ceil(due - performance.now())) + 1);
  }));
  await settle(page);
}

// The page's record of a hold (status.hold) is a keyboard's repeat: the first repeat asked for
// 0.4 s after the press and came no sooner, each next asked for 1/15 s after the one before and
// came no sooner (a late one never brings a burst to catch up), none after letting go. Says how
// late the page's timers came, which only the machine's load decides.
export function assertKeyboardRepeats(t, hold, what) {
  const { pressed, count, repeats, released } = hold;
  assert.notEqual(released, null, `${what}: still held`);
  assert.equal(repeats.length, count, `${what}: every repeat listed`);
  let last = pressed, latest = 0;
  repeats.forEach(({ at, wanted }, i) => {
    const want = i === 0 ? HOLD_DELAY : HOLD_INTERVAL;
    assert.ok(Math.abs(wanted - want) < 1e-6, `${what}: repeat ${i + 1} asked to wait ${wanted} ms, not ${want.toFixed(1)}`);
    assert.ok(at - last >= onTime(want),
      `${what}: repeat ${i + 1} came ${(at - last).toFixed(1)} ms after the ${i === 0 ? 'press' : 'repeat before'}, ` +
      `not ${want.toFixed(1)}`);
    latest = Math.max(latest, at - last - want);
    last = at;
  });
  assert.ok(released >= last, `${what}: a repeat ${(last - released).toFixed(1)} ms after letting go`);
  t.diagnostic(`${what}: held ${(released - pressed).toFixed(0)} ms, ${count} repeats, ` +
    `the latest ${latest.toFixed(0)} ms late`);
}

// The centre of an element, in CSS px.
export async function centreOf(page, selector) {
  const { x, y } = await page.centre(selector);
  return [x, y];
}

// The window as device pixels: { width, height, channels, pixels }.
export async function devicePixels(page) {
  return decodePng(await page.screenshot());
}

// The text and an attribute of an element.
export function textOf(page, selector) {
  return page.evaluate((s) => document.querySelector(s).textContent, selector);
}

export function attributeOf(page, selector, name) {
  return page.evaluate(([s, n]) => document.querySelector(s).getAttribute(n), [selector, name]);
}

// How many of the on-screen key groups are on show.
export function clustersShown(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('.cluster'))
    .filter((c) => c.getClientRects().length > 0 && getComputedStyle(c).visibility === 'visible').length);
}
