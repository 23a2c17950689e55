// Firefox: Debian's firefox-esr, headless, driven by puppeteer-core over WebDriver BiDi.
import puppeteer from 'puppeteer-core';

import { webDriverKey, webDriverNumLockOffKeys } from './keys.mjs';
import { DriverPage } from './page.mjs';
import { recorder } from './recorder.mjs';

export const capabilities = {
  touch: true,
  numLockOffKeys: webDriverNumLockOffKeys,
  composingKey: false,
  keyRepeat: true,
  // No pinch gesture of the browser's own through its driver.
  pinch: false,
  wheel: true,
  screenshot: true,
  collectGarbage: false,
  fractionalScale: true,
  minWidth: 0,
  // The largest window, in device px a side: no limit headless.
  maxDevice: Infinity,
  offline: false,
  installability: false,
};

const executablePath = process.env.FIREFOX ?? '/usr/bin/firefox-esr';

// BiDi's touch override is not in this Firefox: a touch screen comes from preferences instead,
// so touch pages open in a second browser that says it has one (coarse pointer, touch points).
const touchPreferences = {
  'ui.primaryPointerCapabilities': 1,
  'ui.allPointerCapabilities': 1,
  'dom.w3c_touch_events.enabled': 1,
  'dom.maxtouchpoints.testing.value': 5,
};

function start(extraPrefsFirefox = {}) {
  return puppeteer.launch({
    browser: 'firefox', executablePath, headless: true, extraPrefsFirefox,
    // A quiet browser: no updates, telemetry or start pages fetched.
    args: ['--no-remote'],
  });
}

class FirefoxPage extends DriverPage {
  constructor(engine, context, page, log) {
    super(engine);
    this.context = context;
    this.page = page;
    this.log = log;
    this.touch = null;
    this.fingerHandles = [];
    this.viewport = null;
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }

  key(type, code, options = {}) {
    const value = webDriverKey(code, options);
    return type === 'down' ? this.page.keyboard.down(value) : this.page.keyboard.up(value);
  }

  keyPress(code, options = {}) { return this.page.keyboard.press(webDriverKey(code, options)); }

  async pointer(type, x, y, kind) {
    if (kind === 'mouse') {
      await this.page.mouse.move(x, y);
      if (type === 'down') await this.page.mouse.down();
      if (type === 'up') await this.page.mouse.up();
      return;
    }
    if (type === 'down') this.touch = await this.page.touchscreen.touchStart(x, y);
    else if (type === 'move') await this.touch.move(x, y);
    else {
      await this.touch.end();
      this.touch = null;
    }
  }

  // A press and release in one go, one WebDriver BiDi action sequence each: the mouse's by
  // puppeteer's own click, a finger's by the same sequence for a touch pointer (puppeteer's tap
  // sends the touch's start and end as two).
  async pointerPress(x, y, kind) {
    if (kind === 'mouse') {
      this.pointerAt = { x, y };
      await this.page.mouse.click(x, y);
      return;
    }
    await this.page.mainFrame().browsingContext.performActions([{
      type: 'pointer', id: 'gaikaku_tap', parameters: { pointerType: 'touch' },
      actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
    }]);
  }

  // One touch of its own for each finger: lifted, moved or put down in finger order.
  async fingers(points) {
    while (this.fingerHandles.length > points.length) await this.fingerHandles.pop().end();
    for (let i = 0; i < points.length; i++) {
      const { x, y } = points[i];
      if (i < this.fingerHandles.length) await this.fingerHandles[i].move(x, y);
      else this.fingerHandles.push(await this.page.touchscreen.touchStart(x, y));
    }
  }

  async wheelAt(x, y, dx, dy) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.wheel({ deltaX: dx, deltaY: dy });
  }

  async resizeViewport(width, height) {
    this.viewport = { ...this.viewport, width, height };
    await this.page.setViewport(this.viewport);
  }

  // The viewport asked for, in CSS px; and the one fullscreen gives: headless, the screen's.
  viewportSize() { return { width: this.viewport.width, height: this.viewport.height }; }
  async fullscreenViewport() {
    const [width, height] = await this.evaluate(() => [screen.width, screen.height]);
    return { width, height };
  }

  screenshot() { return this.page.screenshot(); }

  protocolRecord() { return { problems: [...this.log.problems], requests: [...this.log.requests] }; }

  close() { return this.context.close(); }

  reload() { return this.page.reload(); }

  goto(url) { return this.page.goto(url); }
}

// Opens a page served over http from the loopback address, in a browser of its own (its
// service workers and stores end with it).
export async function openSite(url, { width = 1280, height = 900, scale = 1 } = {}) {
  const browser = await start();
  try {
    const engine = { name: 'firefox', can: capabilities, version: await browser.version() };
    const page = (await browser.pages())[0] ?? await browser.newPage();
    const log = { requests: [], problems: [] };
    page.on('request', (request) => log.requests.push(request.url()));
    page.on('pageerror', (error) => log.problems.push(`page error: ${error.message}`));
    const viewport = { width, height, deviceScaleFactor: scale, hasTouch: false };
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(recorder);
    await page.goto(url);
    const driverPage = new FirefoxPage(engine, browser, page, log);
    driverPage.viewport = viewport;
    return driverPage;
  } catch (error) {
    await browser.close();
    throw error;
  }
}

export async function launch() {
  const browsers = { plain: await start(), touch: null };
  const engine = { name: 'firefox', can: capabilities, version: await browsers.plain.version() };
  return {
    ...engine,
    async open(url, { width = 1280, height = 900, scale = 1, touch = false, initScripts = [] } = {}) {
      if (touch) browsers.touch ??= await start(touchPreferences);
      const context = await (touch ? browsers.touch : browsers.plain).createBrowserContext();
      const page = await context.newPage();
      const log = { requests: [], problems: [] };
      page.on('request', (request) => log.requests.push(request.url()));
      page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warn') {
          log.problems.push(`console ${message.type()}: ${message.text()}`);
        }
      });
      page.on('pageerror', (error) => log.problems.push(`page error: ${error.message}`));
      page.on('error', (error) => log.problems.push(`page crashed: ${error.message}`));
      const viewport = { width, height, deviceScaleFactor: scale, hasTouch: touch };
      await page.setViewport(viewport);
      for (const script of [recorder, ...initScripts]) await page.evaluateOnNewDocument(script);
      await page.goto(url);
      const driverPage = new FirefoxPage(engine, context, page, log);
      driverPage.viewport = viewport;
      return driverPage;
    },
    async close() {
      await Promise.all([browsers.plain.close(), browsers.touch?.close()]);
    },
  };
}
