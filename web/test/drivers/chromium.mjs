// Chromium: Debian's chromium, headless, driven by playwright-core over the DevTools protocol.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

import { chromium } from 'playwright-core';

import { numLockOff } from './keys.mjs';
import { DriverPage } from './page.mjs';
import { recorder } from './recorder.mjs';

export const capabilities = {
  touch: true,
  numLockOffKeys: Object.keys(numLockOff),
  composingKey: true,
  keyRepeat: true,
  wheel: true,
  // A two-finger pinch or a trackpad's, as the browser's own gesture (pinch below).
  pinch: true,
  screenshot: true,
  collectGarbage: true,
  fractionalScale: true,
  minWidth: 0,
  // The largest window, in device px a side: no limit headless.
  maxDevice: Infinity,
  // The site over http: the network cut off for the whole context, and the devtools protocol's
  // installability check.
  offline: true,
  installability: true,
};

// The chromium on PATH (or $CHROMIUM): nothing is downloaded.
function findChromium() {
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

class ChromiumPage extends DriverPage {
  constructor(engine, context, page, log) {
    super(engine);
    this.context = context;
    this.page = page;
    this.log = log;
    this.cdp = null;
    this.heldKeypad = new Set();  // keypad keys down now: a second keydown is a repeat
    this.fingerCount = 0;
  }

  async session() {
    this.cdp ??= await this.context.newCDPSession(this.page);
    return this.cdp;
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }

  // Keypad keys go through the DevTools protocol, so that NumLock can be on or off (playwright's
  // own keypad types what NumLock off types).
  async key(type, code, { numLock = true } = {}) {
    if (code in numLockOff) {
      const digit = code.slice(-1);
      const { key, keyCode } = numLock ? { key: digit, keyCode: 96 + Number(digit) } : numLockOff[code];
      const text = numLock && type === 'down' ? { text: digit, unmodifiedText: digit } : {};
      const autoRepeat = type === 'down' && this.heldKeypad.has(code);
      if (type === 'down') this.heldKeypad.add(code);
      else this.heldKeypad.delete(code);
      const cdp = await this.session();
      await cdp.send('Input.dispatchKeyEvent', {
        type: type === 'down' ? (numLock ? 'keyDown' : 'rawKeyDown') : 'keyUp',
        code, key, windowsVirtualKeyCode: keyCode, isKeypad: true, autoRepeat, ...text,
      });
      return;
    }
    await (type === 'down' ? this.page.keyboard.down(code) : this.page.keyboard.up(code));
  }

  // What an input method sends while it composes: key "Process", key code 229.
  async pressComposing(code) {
    const cdp = await this.session();
    for (const type of ['rawKeyDown', 'keyUp']) {
      await cdp.send('Input.dispatchKeyEvent', { type, code, key: 'Process', windowsVirtualKeyCode: 229 });
    }
  }

  async pointer(type, x, y, kind) {
    if (kind === 'mouse') {
      await this.page.mouse.move(x, y);
      if (type === 'down') await this.page.mouse.down();
      if (type === 'up') await this.page.mouse.up();
      return;
    }
    const cdp = await this.session();
    const touchType = { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[type];
    await cdp.send('Input.dispatchTouchEvent', { type: touchType, touchPoints: type === 'up' ? [] : [{ x, y }] });
  }

  // A press and release in one go: the mouse's by playwright's own click (its press and
  // release sent together, neither waiting for the other's answer), a finger's by both touch
  // events sent before either is answered, as playwright's own tap sends them.
  async pointerPress(x, y, kind) {
    if (kind === 'mouse') {
      this.pointerAt = { x, y };
      await this.page.mouse.click(x, y);
      return;
    }
    const cdp = await this.session();
    await Promise.all([
      cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] }),
      cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    ]);
  }

  // All fingers in one touch event: CDP compares the list with the one before.
  async fingers(points) {
    const cdp = await this.session();
    const type = points.length === 0 ? 'touchEnd' : points.length > this.fingerCount ? 'touchStart' : 'touchMove';
    this.fingerCount = points.length;
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(({ x, y }, id) => ({ x, y, id })) });
  }

  async wheelAt(x, y, dx, dy) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.wheel(dx, dy);
  }

  // A pinch about (x, y) that scales by `scale`, by two fingers ('touch') or on a trackpad
  // ('mouse': Chromium sends it to the page as wheel events with Ctrl).
  async pinch(x, y, scale, source) {
    const cdp = await this.session();
    await cdp.send('Input.synthesizePinchGesture', { x, y, scaleFactor: scale, gestureSourceType: source });
  }

  resizeViewport(width, height) { return this.page.setViewportSize({ width, height }); }

  // The viewport asked for, in CSS px; and the one fullscreen gives: headless, the same.
  viewportSize() { return this.page.viewportSize(); }
  fullscreenViewport() { return this.page.viewportSize(); }

  screenshot() { return this.page.screenshot(); }

  async collectGarbage() {
    const cdp = await this.session();
    await cdp.send('HeapProfiler.collectGarbage');
  }

  protocolRecord() { return { problems: [...this.log.problems], requests: [...this.log.requests, ...this.log.refused] }; }

  async close() {
    if (this.cdp) await this.cdp.detach().catch(() => {});
    await this.context.close();
    if (this.profile) rmSync(this.profile, { recursive: true, force: true, maxRetries: 3 });
  }

  // A site page: the network on or off for the whole context, and what the browser says keeps
  // the page from being installed.
  setOffline(offline) { return this.context.setOffline(offline); }

  async installabilityErrors() {
    const cdp = await this.session();
    return (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
  }

  reload() { return this.page.reload(); }

  goto(url) { return this.page.goto(url); }
}

// Logs a page's console errors and warnings, its faults and its requests into `log`.
function watch(page, log) {
  page.on('request', (request) => log.requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      log.problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => log.problems.push(`page error: ${error.message}`));
  page.on('crash', () => log.problems.push('page crashed'));
}

// Opens a page served over http (or https) from the loopback address, in a browser with a
// profile of its own (service workers and the installability check need one that is not
// incognito). Anything not from the loopback server is refused, and recorded. `args`: more of
// Chromium's flags (a certificate's pin for https, say).
export async function openSite(url, { width = 1280, height = 900, scale = 1, touch = false, initScripts = [], args = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'gaikaku-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(),
      args: ['--disable-gpu', '--disable-quic', ...args],
      viewport: { width, height }, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const engine = { name: 'chromium', can: capabilities, version: context.browser()?.version() ?? '' };
  const log = { requests: [], refused: [], problems: [] };
  await context.route('**/*', (route) => {
    const requested = route.request().url();
    if (/^(https?:\/\/127\.0\.0\.1[:/]|data:|blob:)/.test(requested)) return route.continue();
    log.refused.push(requested);
    return route.abort();
  });
  for (const script of [recorder, ...initScripts]) await context.addInitScript(script);
  const page = context.pages()[0] ?? await context.newPage();
  watch(page, log);
  const driverPage = new ChromiumPage(engine, context, page, log);
  driverPage.profile = profile;
  try {
    await page.goto(url);
  } catch (error) {
    await driverPage.close();
    throw error;
  }
  return driverPage;
}

export async function launch() {
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-quic'],
  });
  const engine = { name: 'chromium', can: capabilities, version: browser.version() };
  return {
    ...engine,
    // `mobile`: a phone's or tablet's browser (the page's viewport tag, for one), as touch
    // screens are unless told otherwise; not on a desktop browser's touch screen.
    async open(url, { width = 1280, height = 900, scale = 1, touch = false, mobile = touch, initScripts = [] } = {}) {
      const context = await browser.newContext({
        viewport: { width, height }, deviceScaleFactor: scale, hasTouch: touch, isMobile: mobile,
      });
      const log = { requests: [], refused: [], problems: [] };
      // Anything but the file itself and inline data is refused, and recorded.
      await context.route('**/*', (route) => {
        const requested = route.request().url();
        if (/^(file|data|blob):/.test(requested)) return route.continue();
        log.refused.push(requested);
        return route.abort();
      });
      for (const script of [recorder, ...initScripts]) await context.addInitScript(script);
      const page = await context.newPage();
      watch(page, log);
      await page.goto(url);
      return new ChromiumPage(engine, context, page, log);
    },
    close() { return browser.close(); },
  };
}
