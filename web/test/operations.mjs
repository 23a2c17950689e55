// The few page operations the tests of layout, dragging, held keys and saving share, on the
// driver layer (drivers/index.mjs): the page opened at a size, the program settled, its status,
// drags, element centres, the screen's device pixels, and the reasons an engine skips a check.
import { assertCleanLog, decodePng, engine, openPage, waitIdle } from './helpers.mjs';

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

// The program sleeps in a key wait with nothing queued, and the picture on show is its last frame.
export async function settle(page) {
  await waitIdle(page);
  await page.waitFor(() => window.gaikaku.shown === window.gaikaku.frames, undefined,
    { what: 'the last frame to be on show' });
}

export function status(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.gaikaku)));
}

// A drag from (x0, y0) to (x1, y1) in CSS px by 'mouse' (left button) or 'touch' (one finger);
// in `steps` moves through the points between.
export async function drag(page, kind, [x0, y0], [x1, y1], steps = 1) {
  await page.pointerDown(x0, y0, kind);
  await page.pointerMove(x1, y1, { steps });
  await page.pointerUp();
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
