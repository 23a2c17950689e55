// One interface over the three engines the page is tested in. GAIKAKU_ENGINE picks one:
// chromium (the default), firefox or webkit.
//
//   const browser = await launch();          // browser.name, browser.can (what the engine can do)
//   const page = await browser.open(url, { width, height, scale, touch, initScripts });
//   page.press(code, { numLock }), keyDown, keyUp, pointerDown(x, y, 'mouse' | 'touch'),
//   pointerMove(x, y, { steps }), pointerUp, tap(selector), click(selector), evaluate(fn, arg),
//   waitFor(fn, arg), canvasPixels(selector), screenshot(), resizeViewport(width, height), goto(url),
//   viewportSize(), fullscreenViewport() (the viewport the browser gives in fullscreen),
//   record(), downloads(), close(); and where browser.can says so, touches([[x, y], ...]) (several
//   fingers), wheel(x, y, dx, dy), pinch(x, y, scale, 'touch' | 'mouse'),
//   pressComposing(code) and collectGarbage().
//
// For a test written with playwright: newContext({ viewport, deviceScaleFactor, hasTouch,
// isMobile }) + goto is open(url, { width, height, scale, touch }); keyboard.press/down/up(code)
// is press/keyDown/keyUp(code); locator(s).tap()/click() is tap(s)/click(s); mouse.move/down/up
// is pointerMove/pointerDown/pointerUp (touch: pointerDown(x, y, 'touch'); move's { steps } is
// pointerMove's too); several CDP touch points are touches(points); mouse.wheel is wheel(x, y,
// dx, dy); locator(s).innerText() and the like are evaluate(); setViewportSize is
// resizeViewport; waitForFunction is waitFor; waitForTimeout is sleep; addInitScript is
// open's initScripts; a download event is downloads() after the click; screenshot() stays.
import * as chromium from './chromium.mjs';
import * as firefox from './firefox.mjs';
import * as webkit from './webkit.mjs';

const engines = { chromium, firefox, webkit };

export const engineName = process.env.GAIKAKU_ENGINE ?? 'chromium';
if (!(engineName in engines)) {
  throw new Error(`GAIKAKU_ENGINE=${engineName}: not one of ${Object.keys(engines).join(', ')}`);
}

// What the chosen engine can do, known before it starts (for skips with their reasons).
export const can = engines[engineName].capabilities;

export function launch() {
  return engines[engineName].launch();
}

// Pages served over http from the loopback address, each in a browser profile of its own where
// the engine allows (service workers, installability): { open(url, options), close() }.
export async function launchSite() {
  const driver = engines[engineName];
  if (driver.openSite) return { open: driver.openSite, close: async () => {} };
  const browser = await driver.launch();
  return { open: (url, options) => browser.open(url, options), close: () => browser.close() };
}

// Whether an error is the engine's own or its driver's (a crashed page, a lost session, a
// driver that gave up) rather than a failed check: WebKit's WebDriverError (with no message when
// the driver has lost its browser) and "session deleted because of page crash or hang", a
// crashed or closed target in Chromium and Firefox, a browser that would not start (an error a
// driver marks `engineFailure`). A failed assertion never is, nor an error of the page or of a
// test's own waiting.
const driverErrors = new Set(['WebDriverError', 'NoSuchSessionError', 'SessionNotCreatedError', 'NoSuchWindowError',
  'TargetCloseError']);
const crashes = /session deleted because of page crash or hang|page crash|target crashed|target closed|has been closed|session closed/i;
export function isEngineFailure(error) {
  if (!(error instanceof Error) || error.code === 'ERR_ASSERTION') return false;
  return error.engineFailure === true || driverErrors.has(error.name) || crashes.test(error.message);
}
