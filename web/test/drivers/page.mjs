// What every engine's page offers, built on a few engine primitives that each driver supplies:
// evaluate(fn, arg), key(type, code, options), pointer(type, x, y, kind), resizeViewport(width,
// height), screenshot(), protocolRecord() and close(); pointerPress(x, y, kind), a pointer's
// press and release as one input sequence; keyPress(code, options) where a driver does a key's
// press in one go; fingers(points) where the engine has touch, wheelAt(x, y, dx, dy) where it
// has a wheel; viewportSize() (the viewport asked for) and fullscreenViewport() (the one the
// browser gives the page in fullscreen).

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long the page looks for a state in one script (drivers stop a script after 30 s).
const SPELL_MS = 5000;
// For a condition fn, a script that looks at fn(arg) in the page until it holds or `ms` have
// passed, looking again after a timer of 1 ms, and gives { value } (null: it did not hold). Made
// once per condition's source.
const spells = new Map();
function lookingInPage(fn) {
  const source = fn.toString();
  let spell = spells.get(source);
  if (!spell) {
    spell = (0, eval)(`(([arg, ms]) => new Promise((resolve, reject) => {
      const condition = (${source});
      const until = performance.now() + ms;
      const look = () => {
        Promise.resolve().then(() => condition(arg)).then((value) => {
          if (value || performance.now() >= until) resolve({ value: value || null });
          else setTimeout(look, 1);
        }, reject);
      };
      look();
    }))`);
    spells.set(source, spell);
  }
  return spell;
}

export class DriverPage {
  constructor(engine) {
    this.engine = engine;
    this.pointerKind = null;  // 'mouse' or 'touch' while a pointer is down
    this.pointerAt = null;    // where the pointer is (the mouse also while no button is down)
  }

  // Presses and releases a key given by its KeyboardEvent code ('Digit2', 'Numpad8', 'KeyA',
  // 'ArrowUp', 'Space', 'Enter', ...). With { numLock: false } a keypad digit types what it types
  // with NumLock off (code Numpad8, key ArrowUp) where the engine can send that.
  async press(code, options = {}) {
    if (this.keyPress) return this.keyPress(code, options);
    await this.key('down', code, options);
    await this.key('up', code, options);
  }

  // Holding a key: each keyDown after the first is a repeat.
  keyDown(code, options = {}) { return this.key('down', code, options); }
  keyUp(code, options = {}) { return this.key('up', code, options); }

  // One pointer, by mouse or touch, at CSS pixels of the viewport.
  async pointerDown(x, y, kind = 'mouse') {
    if (kind === 'touch' && !this.engine.can.touch) {
      throw new Error(`${this.engine.name} cannot send touch input`);
    }
    this.pointerKind = kind;
    this.pointerAt = { x, y };
    await this.pointer('down', x, y, kind);
  }

  // Moves the pointer (the mouse when none is down) to (x, y); in `steps` moves through the
  // points on the way, as a hand does.
  async pointerMove(x, y, { steps = 1 } = {}) {
    const from = this.pointerAt ?? { x, y };
    for (let i = 1; i <= steps; i++) {
      const at = { x: from.x + (x - from.x) * i / steps, y: from.y + (y - from.y) * i / steps };
      this.pointerAt = at;
      await this.pointer('move', at.x, at.y, this.pointerKind ?? 'mouse');
    }
  }

  async pointerUp() {
    const kind = this.pointerKind;
    if (!kind) throw new Error('no pointer is down');
    await this.pointer('up', this.pointerAt.x, this.pointerAt.y, kind);
    this.pointerKind = null;
    // A finger leaves the screen; the mouse stays where it was let go.
    if (kind === 'touch') this.pointerAt = null;
  }

  // Several fingers at once: points[i] is where finger i is now ([x, y] in CSS px). A finger
  // new in the list touches down, one that is there moves, one no longer listed lifts.
  async touches(points) {
    if (!this.engine.can.touch) throw new Error(`${this.engine.name} cannot send touch input`);
    await this.fingers(points.map(([x, y]) => ({ x, y })));
  }

  // A turn of the mouse wheel over (x, y), by (dx, dy) CSS px.
  wheel(x, y, dx, dy) {
    if (!this.engine.can.wheel) throw new Error(`${this.engine.name} cannot turn a mouse wheel`);
    this.pointerAt = { x, y };
    return this.wheelAt(x, y, dx, dy);
  }

  // The centre of the first element that matches a CSS selector, in CSS pixels.
  async centre(selector) {
    const box = await this.evaluate((s) => {
      const element = document.querySelector(s);
      if (!element) return null;
      const r = element.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, selector);
    if (!box) throw new Error(`nothing matches ${selector}`);
    return box;
  }

  // A press and release of one pointer at (x, y). Each driver sends the two as one input
  // sequence, the release right behind the press (a button of the lesson's page repeats when
  // held 0.4 s, and a release sent as a call of its own may come that late on a loaded
  // machine); this is the fallback for a driver that cannot.
  async pointerPress(x, y, kind) {
    await this.pointerDown(x, y, kind);
    await this.pointerUp();
  }

  tap(selector) { return this.pressElement(selector, 'touch'); }

  click(selector) { return this.pressElement(selector, 'mouse'); }

  // A click or tap in the middle of the element. On the lesson's page, a button that repeats
  // while held (an on-screen key, もどる, すすむ) records its press (window.gaikaku.hold): once
  // let go, the press must have repeated nothing, or it was a hold and not a click, and that is
  // said (the harness's failure, not the page's; never retried). It is let go by the release
  // (pointerup), or by the pointer's leaving first where the press moved the button from under
  // a finger (a key that changes the layout).
  async pressElement(selector, kind) {
    const at = await this.evaluate((s) => {
      const element = document.querySelector(s);
      if (!element) return null;
      const r = element.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2,
        key: element.id || element.getAttribute('data-key'), before: window.gaikaku?.hold?.pressed ?? null };
    }, selector);
    if (!at) throw new Error(`nothing matches ${selector}`);
    await this.pointerPress(at.x, at.y, kind);
    const pressed = await this.evaluate(({ key, before }) => {
      const hold = window.gaikaku?.hold;
      return !!hold && hold.key === key && hold.pressed !== before;
    }, at);
    if (!pressed) return;
    const hold = await this.waitFor(({ key, before }) => {
      const h = window.gaikaku.hold;
      return h.key === key && h.pressed !== before && h.released !== null && h;
    }, at, { what: `the page to see the release of its press of ${selector}` });
    if (hold.count !== 0) {
      const repeats = hold.repeats.map((r) => `${(r.at - hold.pressed).toFixed(0)} ms`).join(', ');
      throw new Error(`${this.engine.name}: the ${kind === 'touch' ? 'tap' : 'click'} on ${selector} became a hold: ` +
        `the page saw the release (${hold.by}) ${(hold.released - hold.pressed).toFixed(0)} ms after the press and ` +
        `repeated it ${hold.count} times (at ${repeats || 'none'}; its first repeat is due 400 ms after the press): ` +
        'the driver\'s release came late, a failure of the test harness, not of the page');
    }
  }

  // Waits until fn(arg) in the page returns something truthy (or a promise of it), and returns
  // it. The page itself looks again at each turn of its event loop, for a spell of at most
  // SPELL_MS at a time (a driver bounds how long one script may run): a wait costs the driver a
  // call per spell, not one per look.
  async waitFor(fn, arg, { timeout = 10000, what = fn.toString() } = {}) {
    const end = Date.now() + timeout;
    const spell = lookingInPage(fn);
    for (;;) {
      const { value } = await this.evaluate(spell, [arg, Math.max(0, Math.min(SPELL_MS, end - Date.now()))]);
      if (value) return value;
      if (Date.now() >= end) throw new Error(`${this.engine.name}: timed out after ${timeout} ms waiting for ${what}`);
    }
  }

  sleep(ms) { return sleep(ms); }

  // A canvas's pixels read through the page (getImageData): { width, height, rgba }. They are
  // read from a one-to-one copy, so that the page's own canvas is never read back (Chromium
  // warns in the console when a canvas is read often).
  async canvasPixels(selector = 'canvas') {
    const data = await this.evaluate((s) => {
      const canvas = document.querySelector(s);
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d', { willReadFrequently: true });
      context.drawImage(canvas, 0, 0);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let i = 0; i < pixels.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
      }
      return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
    }, selector);
    return { width: data.width, height: data.height, rgba: new Uint8Array(Buffer.from(data.base64, 'base64')) };
  }

  // What went wrong and what was loaded since the page opened: problems (console errors and
  // warnings, page errors, crashes), requests (every URL asked for, the page's own file too)
  // and blocked (loads the page's content security policy refused).
  async record() {
    const page = await this.evaluate(() => {
      const r = window.__testRecord;
      return r ? { problems: r.problems, loads: r.loads, blocked: r.blocked } : null;
    });
    const protocol = this.protocolRecord();
    if (!page) return { problems: [...protocol.problems, 'the recorder script did not run'], requests: protocol.requests, blocked: [] };
    return {
      problems: [...protocol.problems, ...page.problems],
      requests: [...protocol.requests, ...page.loads],
      blocked: page.blocked,
    };
  }

  // Files the page offered for download (clicked anchors with a download attribute), with
  // their bytes: [{ name, type, bytes }].
  async downloads() {
    const list = await this.evaluate(async () => {
      const r = window.__testRecord;
      await Promise.all(r.reading);
      return r.downloads.map(({ name, type, base64 }) => ({ name, type, base64 }));
    });
    return list.map(({ name, type, base64 }) => ({ name, type, bytes: base64 === null ? null : Buffer.from(base64, 'base64') }));
  }
}
