// WebKit: Debian's webkit2gtk-driver (WebKitWebDriver starting MiniBrowser in automation mode)
// on a private Xvfb screen, driven by selenium-webdriver over classic WebDriver with W3C actions.
import { execFile, spawn } from 'node:child_process';
import { accessSync, chmodSync, constants, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { Builder, Origin } from 'selenium-webdriver';

import { freePort } from './ports.mjs';
import { webDriverKey, webDriverNumLockOffKeys } from './keys.mjs';
import { DriverPage } from './page.mjs';
import { initSource } from './recorder.mjs';

export const capabilities = {
  // WebKitGTK delivers WebDriver touch actions as mouse pointers: no real touch here.
  touch: false,
  numLockOffKeys: webDriverNumLockOffKeys,
  composingKey: false,
  // A key held down sends one keydown: WebKitGTK's driver makes no repeats.
  keyRepeat: false,
  // Wheel actions reach no page: WebKitGTK's driver sends no wheel events.
  // No pinch gesture through its driver.
  pinch: false,
  wheel: false,
  // Its own screenshot shows the canvas black; this driver captures the X screen instead.
  screenshot: true,
  collectGarbage: false,
  // The device scale is GDK_SCALE, a whole number.
  fractionalScale: false,
  // MiniBrowser's window does not get narrower than this many CSS pixels.
  minWidth: 447,
  // The largest window, in device px a side: the private X screen's (`screen` below), less
  // MiniBrowser's toolbar.
  maxDevice: 4000,
  offline: false,
  installability: false,
};

const miniBrowser = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const webDriverProgram = process.env.WEBKIT_WEBDRIVER ?? 'WebKitWebDriver';
// MiniBrowser's settings for every page: 2D canvases drawn by the CPU, as Chromium's
// --disable-gpu has them. WebKitGTK 2.50's GPU canvas (Skia's GL backend, on Mesa's llvmpipe
// under Xvfb) kills its web process now and then when a canvas is drawn often (the page puts a
// picture per key): the canvas's texture-backed images are let go on the compositor's thread,
// which corrupts the Skia resource cache of the main thread's context, and the next use of it
// on either thread fails a bounds check (SIGILL in GrResourceCache) or malloc finds its heap
// broken. WebKit's own fix (bug 304134: such images released on the thread that made them)
// came after 2.50. The page's canvases hold the same pixels either way (putImageData is exact).
const browserSettings = ['--enable-2d-canvas-acceleration=false'];

// Room for the largest window the tests open (1366 x 1024 CSS px at scale 2, either way up).
const screen = { width: 4096, height: 4096 };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts Xvfb on a free display number and returns { process, display }.
function startXvfb() {
  return new Promise((resolve, reject) => {
    // -noreset: every page is a MiniBrowser of its own, and without it the screen resets each
    // time the last one closes, under the next one's feet as it connects.
    const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${screen.width}x${screen.height}x24`, '-nolisten', 'tcp',
      '-noreset'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let errors = '';
    let number = '';
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', (error) => reject(new Error(`cannot start Xvfb (install xvfb): ${error.message}`)));
    child.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${errors.trim()}`)));
    child.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) resolve({ process: child, display: `:${number.trim()}` });
    });
  });
}

// Ends a process started in a group of its own, and everything it started.
function endGroup(child, signal = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, signal);
  } catch {
    child.kill(signal);
  }
}

async function startWebDriver(env) {
  const port = await freePort();
  // In a process group of its own, so that its browsers end with it.
  const child = spawn(webDriverProgram, [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let errors = '';
  let failed = null;
  child.stderr.on('data', (chunk) => { errors += chunk; });
  child.on('error', (error) => { failed = new Error(`cannot start ${webDriverProgram} (install webkit2gtk-driver): ${error.message}`); });
  child.on('exit', (code) => { failed ??= new Error(`${webDriverProgram} exited with ${code}: ${errors.trim()}`); });
  const url = `http://127.0.0.1:${port}`;
  // Generous: on a loaded two-core machine the driver may take long to listen.
  for (const end = Date.now() + 60000; Date.now() < end;) {
    if (failed) throw failed;
    try {
      const status = await fetch(`${url}/status`);
      if (status.ok) return { process: child, url, log: () => errors };
    } catch {
      // not listening yet
    }
    await sleep(20);
  }
  endGroup(child);
  throw new Error(`${webDriverProgram} did not answer on ${url} in 60 s: ${errors.trim() || '(it printed nothing)'}`);
}

// The driver's own failures, as selenium names them (a script of the page that throws is a
// JavaScriptError).
const driverErrors = new Set(['WebDriverError', 'NoSuchSessionError', 'NoSuchWindowError', 'ScriptTimeoutError',
  'TimeoutError', 'UnknownCommandError']);

class WebKitPage extends DriverPage {
  constructor(engine, driver, display, copy, frames, scale, printed) {
    super(engine);
    this.driver = driver;
    this.printed = printed;  // what the driver and its browsers printed since this page opened
    this.display = display;
    this.copy = copy;
    this.scale = scale;
    this.frames = frames;  // the toolbar found at each scale, for the browser's next windows
    this.frame = frames.get(scale) ?? { width: 0, height: 0 };  // what the window adds around its viewport
    this.viewport = null;
  }

  // A call to the driver. Should the driver fail (not a script of the page), its error says
  // what the driver and its browsers printed since the page opened, on one line: a page whose
  // web process died leaves the driver little to say ("WebDriverError: (no message)", "Could
  // not parse script result"), where MiniBrowser says "WebProcess CRASHED".
  async call(request) {
    try {
      return await request;
    } catch (error) {
      if (driverErrors.has(error?.name)) {
        const said = this.printed().trim().split('\n').map((line) => line.trim()).filter(Boolean).join('; ');
        error.message = `${error.message || '(no message)'} (${said ? `the browser printed: ${said.slice(-800)}` : 'the browser printed nothing'})`;
      }
      throw error;
    }
  }

  evaluate(fn, arg) { return this.call(this.driver.executeScript(fn, arg)); }

  key(type, code, options = {}) {
    const value = webDriverKey(code, options);
    const actions = this.driver.actions({ async: true });
    return this.call((type === 'down' ? actions.keyDown(value) : actions.keyUp(value)).perform());
  }

  keyPress(code, options = {}) {
    const value = webDriverKey(code, options);
    return this.call(this.driver.actions({ async: true }).keyDown(value).keyUp(value).perform());
  }

  // Moves take no time (selenium's own moves take 100 ms each, which made every press and
  // release that much late).
  pointerPress(x, y) {
    return this.call(this.driver.actions({ async: true })
      .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 }).press().release().perform());
  }

  pointer(type, x, y) {
    const actions = this.driver.actions({ async: true })
      .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 });
    if (type === 'down') actions.press();
    if (type === 'up') actions.release();
    return this.call(actions.perform());
  }

  // Sizes the window so that its viewport is width x height CSS px (MiniBrowser keeps a
  // toolbar above it). The window's new size (outerWidth, outerHeight) reaches the page before
  // its viewport's (innerWidth, innerHeight), which comes from the web process: one look at the
  // page may pair the new window with the old viewport. The toolbar is therefore taken only from
  // a look where it has a size a toolbar can have (a stale look gave none, or a negative
  // height, and then a window size WebDriver refuses), and the size counts only once the page
  // has both the window and the viewport asked for. The toolbar found is kept for the
  // browser's next windows at the same scale.
  async resizeViewport(width, height) {
    if (width < capabilities.minWidth) throw new Error(`MiniBrowser's window is at least ${capabilities.minWidth} CSS px wide`);
    const window = this.driver.manage().window();
    let frame = this.frame;
    const looks = [];
    for (let attempt = 0; attempt < 4; attempt++) {
      const rect = { width: width + frame.width, height: height + frame.height };
      await this.call(window.setRect({ x: 0, y: 0, ...rect }));
      const [outerW, outerH, innerW, innerH] = await this.waitFor((r) => {
        const look = [outerWidth, outerHeight, innerWidth, innerHeight];
        const [w, h] = [look[0] - look[2], look[1] - look[3]];
        return look[0] === r.width && look[1] === r.height && w >= 0 && w < 64 && h > 0 && h < 256 && look;
      }, rect, { what: `the window to be ${rect.width}x${rect.height} with its toolbar` });
      looks.push(`${outerW}x${outerH} around ${innerW}x${innerH}`);
      frame = { width: outerW - innerW, height: outerH - innerH };
      if (innerW === width && innerH === height) {
        this.frame = frame;
        this.viewport = { width, height };
        this.frames.set(this.scale, frame);
        return;
      }
    }
    throw new Error(`MiniBrowser will not take a ${width}x${height} viewport (windows seen: ${looks.join(', ')})`);
  }

  // Waits for the page just opened to have the viewport the window was sized for. On a timeout
  // it says what the page had instead: the window and the viewport of the last look.
  async waitForViewport(width, height) {
    try {
      await this.waitFor((size) => innerWidth === size.width && innerHeight === size.height, { width, height },
        { what: `the page to have its ${width}x${height} viewport`, timeout: 30000 });
    } catch (error) {
      const look = await this.evaluate(() => `window ${outerWidth}x${outerHeight} around ${innerWidth}x${innerHeight}`)
        .catch((e) => `no look: ${e.message}`);
      error.message += ` (last look: ${look}; toolbar taken as ${this.frame.width}x${this.frame.height})`;
      throw error;
    }
  }

  // The viewport asked for, in CSS px; and the one fullscreen gives: the toolbar goes, the
  // window stays (no window manager on its screen).
  viewportSize() { return { ...this.viewport }; }
  fullscreenViewport() {
    return { width: this.viewport.width + this.frame.width, height: this.viewport.height + this.frame.height };
  }

  // The viewport in device pixels, as a PNG captured from the X screen once the page's last
  // drawing has reached it (two animation frames, then two captures that agree).
  async screenshot() {
    let previous = null;
    for (let attempt = 0; attempt < 5; attempt++) {
      await this.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const shot = await this.captureScreen();
      if (previous && shot.equals(previous)) return shot;
      previous = shot;
    }
    throw new Error('the X screen did not settle');
  }

  // The viewport's part of the X screen: the window's toolbar is above the viewport, and
  // hidden in fullscreen.
  async captureScreen() {
    const [width, height, left, top] = await this.evaluate(() => [innerWidth, innerHeight,
      screenX + outerWidth - innerWidth, screenY + outerHeight - innerHeight]);
    const s = this.scale;
    const crop = `${width * s}x${height * s}+${left * s}+${top * s}`;
    return new Promise((resolve, reject) => {
      execFile('import', ['-display', this.display, '-window', 'root', '-crop', crop, '+repage', 'png24:-'],
        { encoding: 'buffer', maxBuffer: 256 << 20 }, (error, stdout, stderr) => {
          if (error) reject(new Error(`import: ${error.message} ${stderr}`));
          else resolve(stdout);
        });
    });
  }

  reload() { return this.call(this.driver.navigate().refresh()); }

  goto(url) { return this.call(this.driver.get(url)); }

  // WebKitGTK's driver keeps no console log: errors come from the recorder in the page.
  protocolRecord() { return { problems: [], requests: [] }; }

  async close() {
    try {
      await this.driver.quit();
    } finally {
      if (this.copy) rmSync(this.copy, { force: true });
    }
  }
}

// Fails unless WebDriver's new session comes within `ms` (it waits for ever for a browser
// that does not start): the engine's own failure (isEngineFailure), not a failed check.
function within(ms, promise, what, printed = () => '') {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => {
      const said = printed();
      reject(Object.assign(new Error(`${what}: no answer in ${ms} ms (${said ? `it printed: ${said}` : 'it printed nothing'})`),
        { engineFailure: true }));
    }, ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

export async function launch() {
  try {
    accessSync(miniBrowser, constants.X_OK);
  } catch {
    throw new Error(`no MiniBrowser at ${miniBrowser} (install webkit2gtk-driver, or set MINIBROWSER)`);
  }
  const children = [];
  // Ends Xvfb and the driver with its browsers at once, as the test process ends (killed, so
  // that no browser writes its cache after the folder is removed).
  const kill = () => {
    for (const child of children) endGroup(child, 'SIGKILL');
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 100);
    rmSync(dir, { recursive: true, force: true, maxRetries: 3 });
  };
  // Ends the driver with its browsers, then Xvfb, and removes what they kept.
  const stop = async () => {
    for (const child of [...children].reverse()) {
      if (child.exitCode !== null || child.signalCode !== null) continue;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      endGroup(child);
      await Promise.race([exited, sleep(5000)]);
    }
    process.removeListener('exit', kill);
    process.removeListener('SIGTERM', killed);
    process.removeListener('SIGINT', killed);
    rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
  };
  // Xvfb and the driver would outlive a test process that is ended or stopped.
  const killed = (signal) => {
    kill();
    process.exit(signal === 'SIGINT' ? 130 : 143);
  };
  process.once('exit', kill);
  process.on('SIGTERM', killed);
  process.on('SIGINT', killed);
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-webkit-'));

  try {
    const xvfb = await startXvfb();
    children.push(xvfb.process);
    const env = {
      ...process.env, DISPLAY: xvfb.display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1',
      // No session bus: one started for the browser would outlive the test.
      DBUS_SESSION_BUS_ADDRESS: 'disabled:',
      // A private place for what MiniBrowser keeps between runs.
      XDG_CACHE_HOME: join(dir, 'cache'), XDG_DATA_HOME: join(dir, 'data'), XDG_CONFIG_HOME: join(dir, 'config'),
    };
    const webDriver = await startWebDriver(env);
    children.push(webDriver.process);
    const version = await new Promise((resolve) => {
      execFile(miniBrowser, ['--version'], { env }, (error, stdout) => resolve(error ? 'unknown' : stdout.trim()));
    });
    const engine = { name: 'webkit', can: capabilities, version };
    // One MiniBrowser start script per device scale: GDK_SCALE is read from its environment.
    const browserAt = (scale) => {
      const script = join(dir, `minibrowser-${scale}.sh`);
      writeFileSync(script, `#!/bin/sh\nGDK_SCALE=${scale} exec '${miniBrowser}' "$@"\n`);
      chmodSync(script, 0o755);
      return script;
    };
    let copies = 0;
    const frames = new Map();
    return {
      ...engine,
      async open(url, { width = 1280, height = 900, scale = 1, touch = false, initScripts = [] } = {}) {
        if (touch) throw new Error('WebKitGTK has no touch input over WebDriver');
        // A page from a web server is opened as it is: no script can go ahead of it.
        const served = /^https?:/.test(url);
        if (served && initScripts.length) throw new Error('WebKitGTK runs no script ahead of a served page');
        if (!Number.isInteger(scale)) throw new Error(`WebKitGTK takes only whole device scales, not ${scale}`);
        // No script can be put in ahead of the page through this driver: the page is opened
        // from a copy that runs the recorder (and the test's own scripts) before its own.
        const copy = served ? null : join(dir, `${copies++}-${basename(fileURLToPath(url))}`);
        if (!served) {
          const file = fileURLToPath(url);
          const html = readFileSync(file, 'utf8');
          const at = html.search(/<script\b/i);
          if (at < 0) throw new Error(`${file} has no script`);
          writeFileSync(copy, `${html.slice(0, at)}<script>${initSource(initScripts)}</script>\n${html.slice(at)}`);
        }
        // Generous, as a loaded two-core machine may need; only a browser that never starts waits it out.
        // What the driver and its browsers print from here on is quoted if the browser never answers.
        const logFrom = webDriver.log().length;
        const driver = await within(90000, new Builder().usingServer(webDriver.url).withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: browserAt(scale), args: ['--automation', ...browserSettings] },
        }).build(), 'MiniBrowser in automation mode', () => webDriver.log().slice(logFrom).trim().slice(-800));
        const page = new WebKitPage(engine, driver, xvfb.display, copy, frames, scale, () => webDriver.log().slice(logFrom));
        try {
          await page.goto('about:blank');
          await page.resizeViewport(width, height);
          // The copy keeps the address's hash (#log, a link's #keys=).
          await page.goto(served ? url : pathToFileURL(copy).href + new URL(url).hash);
          // The page's new web process may first have the window's size as its viewport, the
          // toolbar not yet taken off (an 800x600 viewport seen as 800x638 under load).
          await page.waitForViewport(width, height);
        } catch (error) {
          await page.close().catch(() => {});
          throw error;
        }
        return page;
      },
      close: stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
