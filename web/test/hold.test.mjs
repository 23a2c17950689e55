// Held keys on the page in the engine GAIKAKU_ENGINE names: an on-screen key repeats like a
// keyboard's while a mouse or a finger holds it, stops as soon as it is let go or left; "1" acts
// once per press, on screen and on the keyboard.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  assertSameFrame, canvasFrame, engine, launchBrowser, playScript, replayFrame, showPadKeys, test,
} from './helpers.mjs';
import { cannot, centreOf, settle, status, withPageAt } from './operations.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A tablet: the keys start shown where the engine has a touch screen; elsewhere the toggle
// shows them.
const tablet = { width: 1024, height: 768, scale: 2, touch: engine.can.touch };
async function withTablet(body) {
  await withPageAt(browser, tablet, async (page) => {
    await showPadKeys(page);
    await body(page);
  });
}

// Holds the on-screen key `selector` for `ms` by mouse or finger; returns how many frames (one
// per key the lesson took) came of it, and how long the page saw the key held (from its
// pointerdown to its pointerup: a driver may take a while to let go).
async function holdKey(page, via, selector, ms) {
  const frames = (await status(page)).frames;
  await page.evaluate((s) => {
    const key = document.querySelector(s);
    window.held = {};
    for (const type of ['pointerdown', 'pointerup']) {
      key.addEventListener(type, (event) => { window.held[type] = event.timeStamp; }, { once: true });
    }
  }, selector);
  const [x, y] = await centreOf(page, selector);
  await page.pointerDown(x, y, via);
  await page.sleep(ms);
  await page.pointerUp();
  await settle(page);
  const held = await page.evaluate(() => window.held.pointerup - window.held.pointerdown);
  assert.ok(held >= ms - 20, `held ${held} ms, not ${ms}`);
  return { steps: (await status(page)).frames - frames, held };
}

// The keys a hold of `held` ms gives: the press, the first repeat after 0.4 s, then 15 a second.
const DELAY = 400, INTERVAL = 1000 / 15;
const keysFor = (held) => 1 + (held < DELAY ? 0 : 1 + Math.floor((held - DELAY) / INTERVAL));

// The keys of a hold against those its time gives, `fewer` less (a busy machine's late timers)
// to `more` beyond.
function assertRepeats(t, { steps, held }, what, { fewer, more }) {
  const expected = keysFor(held);
  t.diagnostic(`${what}: held ${held.toFixed(0)} ms, ${steps} keys (${expected} for that time)`);
  assert.ok(steps >= expected - fewer && steps <= expected + more,
    `${what}: ${steps} keys from ${held.toFixed(0)} ms held (${expected} expected)`);
}

// A hold of about 1.5 s: 1 + 17 keys; a few repeats fewer are allowed, none beyond one late
// timer.
const HOLD_MS = 1500;
const LONG = { fewer: 5, more: 1 };
const vias = ['mouse', 'touch'];

describe('a held on-screen key repeats like a keyboard', () => {
  for (const via of vias) {
    test(`→ held 1.5 s by ${via} moves the vertex step after step`, { skip: via === 'touch' && cannot.touch }, async (t) => {
      await withTablet(async (page) => {
        await playScript(page, '2');
        const hold = await holdKey(page, via, '[data-key="28"]', HOLD_MS);
        assertRepeats(t, hold, '→', LONG);
        const { steps } = hold;
        assertSameFrame(await canvasFrame(page), replayFrame('2' + '{right}'.repeat(steps)), `${steps} times right`);
      });
    });
  }

  for (const via of vias) {
    test(`a short press by ${via} is one key; the first repeat waits about 0.4 s`, { skip: via === 'touch' && cannot.touch }, async (t) => {
      await withTablet(async (page) => {
        await playScript(page, '2');
        const short = await holdKey(page, via, '[data-key="54"]', 250);
        assert.ok(short.held < DELAY, `the short press lasted ${short.held} ms`);
        assert.equal(short.steps, 1, 'a quarter second');
        const hold = await holdKey(page, via, '[data-key="54"]', 650);
        assertRepeats(t, hold, '6', { fewer: 2, more: 2 });
        const { steps } = hold;
        assertSameFrame(await canvasFrame(page), replayFrame('2' + '6'.repeat(1 + steps)), 'digit key held');
      });
    });
  }

  for (const via of vias) {
    test(`sliding off the key by ${via} stops the repeat at once; coming back does not restart it`, {
      skip: via === 'touch' && cannot.touch,
    }, async () => {
      await withTablet(async (page) => {
        await playScript(page, '4');
        const before = (await status(page)).frames;
        const [x, y] = await centreOf(page, '[data-key="31"]');
        await page.pointerDown(x, y, via);
        await page.sleep(700);
        await page.pointerMove(x + 200, y - 150, { steps: 3 });
        await settle(page);
        const off = (await status(page)).frames;
        await page.sleep(500);
        await page.pointerMove(x, y, { steps: 3 });
        await page.sleep(500);
        await page.pointerUp();
        await settle(page);
        const after = (await status(page)).frames;
        assert.ok(off - before >= 2, `${via}: repeats while held (${off - before})`);
        assert.equal(after, off, `${via}: ${after - off} keys after sliding off`);
      });
    });
  }
});

describe('"1" acts once per press', () => {
  for (const via of vias) {
    test(`an on-screen "1" held 1.5 s by ${via} at the menu opens the triangle, no more`, {
      skip: via === 'touch' && cannot.touch,
    }, async () => {
      await withTablet(async (page) => {
        const { steps, held } = await holdKey(page, via, '[data-key="49"]', HOLD_MS);
        assert.ok(keysFor(held) > 15, `held ${held} ms`);
        assert.equal(steps, 1);
        assertSameFrame(await canvasFrame(page), replayFrame('1'), 'triangle, shape editing');
      });
    });
  }

  test('a physical "1" held (main row and keypad) acts once; a held → repeats as the system repeats it', {
    skip: cannot.keyRepeat,
  }, async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      for (const code of ['Digit1', 'Numpad1']) {
        // The first keydown, then the system's repeats of the held key.
        for (let i = 0; i < 20; i++) await page.keyDown(code);
        await page.keyUp(code);
        await settle(page);
      }
      assert.equal((await status(page)).frames, 3, 'menu, then one press of each');
      for (let i = 0; i < 6; i++) await page.keyDown('ArrowRight');
      await page.keyUp('ArrowRight');
      await settle(page);
      // Main-row "1" opened the triangle; keypad "1" ended its editing; → is a gathering step.
      assertSameFrame(await canvasFrame(page), replayFrame('11{right}{right}{right}{right}{right}{right}'), 'held keys');
    });
  });
});
