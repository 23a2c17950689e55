// The few browser operations the tests of layout, dragging, held keys and saving use, kept in
// one place: open the page at a size, keys by code, pointers at CSS coordinates, scripts in the
// page, the screen's device pixels.
import { assertCleanLog, decodePng, openPage, waitIdle } from './helpers.mjs';

// Opens the page at a window size and device scale, with touch or without, runs `body(page)`
// and checks that nothing went wrong on the page.
export async function withPageAt(browser, { width = 1280, height = 900, scale = 1, touch = false } = {}, body) {
  const { context, page, log } = await openPage(browser, {
    viewport: { width, height }, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch,
  });
  try {
    await body(page);
    assertCleanLog(log);
  } finally {
    await context.close();
  }
}

export function evaluate(page, script, arg) {
  return page.evaluate(script, arg);
}

export function waitFor(page, condition, arg) {
  return page.waitForFunction(condition, arg);
}

// The program sleeps in a key wait with nothing queued, and the picture on show is its last frame.
export async function settle(page) {
  await waitIdle(page);
  await waitFor(page, () => window.gaikaku.shown === window.gaikaku.frames);
}

export function status(page) {
  return evaluate(page, () => JSON.parse(JSON.stringify(window.gaikaku)));
}

// Keys by KeyboardEvent.code ('ArrowRight', 'Digit1', 'Numpad1', ...). A second keyDown before
// the keyUp is the system's repeat of a held key.
export function keyDown(page, code) {
  return page.keyboard.down(code);
}

export function keyUp(page, code) {
  return page.keyboard.up(code);
}

export function resize(page, width, height) {
  return page.setViewportSize({ width, height });
}

const touchSessions = new WeakMap();
const lastTouch = new WeakMap();  // where each page's finger is
async function touchSession(page) {
  if (!touchSessions.has(page)) touchSessions.set(page, await page.context().newCDPSession(page));
  return touchSessions.get(page);
}

// A pointer pressed, moved and let go at CSS coordinates: by 'mouse' (left button) or 'touch'
// (one finger). A move in `steps` steps passes through the points between.
export async function pointerDown(page, kind, x, y) {
  if (kind === 'mouse') {
    await page.mouse.move(x, y);
    await page.mouse.down();
  } else {
    await (await touchSession(page)).send('Input.dispatchTouchEvent', {
      type: 'touchStart', touchPoints: [{ x, y }],
    });
    lastTouch.set(page, [x, y]);
  }
}
export async function pointerMove(page, kind, x, y, steps = 1) {
  if (kind === 'mouse') {
    await page.mouse.move(x, y, { steps });
    return;
  }
  const cdp = await touchSession(page);
  const [fromX, fromY] = lastTouch.get(page) ?? [x, y];
  for (let i = 1; i <= steps; i++) {
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove', touchPoints: [{ x: fromX + (x - fromX) * i / steps, y: fromY + (y - fromY) * i / steps }],
    });
  }
  lastTouch.set(page, [x, y]);
}

export async function pointerUp(page, kind) {
  if (kind === 'mouse') {
    await page.mouse.up();
  } else {
    await (await touchSession(page)).send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    lastTouch.delete(page);
  }
}

// A drag from (x0, y0) to (x1, y1) in CSS px.
export async function drag(page, kind, [x0, y0], [x1, y1], steps = 1) {
  await pointerDown(page, kind, x0, y0);
  await pointerMove(page, kind, x1, y1, steps);
  await pointerUp(page, kind);
}

// The centre of an element, in CSS px.
export async function centreOf(page, selector) {
  return evaluate(page, (s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  }, selector);
}

// The window as device pixels: { width, height, channels, pixels }.
export async function devicePixels(page) {
  return decodePng(await page.screenshot());
}
