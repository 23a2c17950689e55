// Held keys on the page in headless Chromium: an on-screen key repeats like a keyboard's while a
// mouse or a finger holds it, stops as soon as it is let go or left; "1" acts once per press,
// on screen and on the keyboard.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { assertSameFrame, canvasFrame, launchBrowser, playScript, replayFrame } from './helpers.mjs';
import {
  centreOf, keyDown, keyUp, pointerDown, pointerMove, pointerUp, settle, status, withPageAt,
} from './operations.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Holds the on-screen key `selector` for `ms` by mouse or finger; returns how many frames
// (one per key the lesson took) came of it.
async function holdKey(page, via, selector, ms) {
  const frames = (await status(page)).frames;
  const [x, y] = await centreOf(page, selector);
  await pointerDown(page, via, x, y);
  await sleep(ms);
  await pointerUp(page, via);
  await settle(page);
  return (await status(page)).frames - frames;
}

// Holding 1.5 s: the press, the first repeat after 0.4 s, then 15 a second: 1 + 17 keys. The
// machine may be busy: a few repeats fewer are allowed, none beyond one late timer.
const HOLD_MS = 1500;
const EXPECTED = { least: 13, most: 19 };

describe('a held on-screen key repeats like a keyboard', () => {
  for (const via of ['mouse', 'touch']) {
    test(`→ held 1.5 s by ${via} moves the vertex step after step`, async () => {
      await withPageAt(browser, { width: 1024, height: 768, scale: 2, touch: true }, async (page) => {
        await playScript(page, '2');
        const steps = await holdKey(page, via, '[data-key="28"]', HOLD_MS);
        assert.ok(steps >= EXPECTED.least && steps <= EXPECTED.most, `${steps} steps`);
        assertSameFrame(await canvasFrame(page), replayFrame('2' + '{right}'.repeat(steps)), `${steps} times right`);
      });
    });
  }

  test('a short press is one key; the first repeat waits about 0.4 s', async () => {
    await withPageAt(browser, { width: 1024, height: 768, scale: 2, touch: true }, async (page) => {
      await playScript(page, '2');
      assert.equal(await holdKey(page, 'touch', '[data-key="54"]', 250), 1, 'a quarter second');
      const steps = await holdKey(page, 'touch', '[data-key="54"]', 650);
      assert.ok(steps >= 3 && steps <= 7, `${steps} keys from 0.65 s`);
      assertSameFrame(await canvasFrame(page), replayFrame('2' + '6'.repeat(1 + steps)), 'digit key held');
    });
  });

  test('sliding off the key stops the repeat at once; coming back does not restart it', async () => {
    await withPageAt(browser, { width: 1024, height: 768, scale: 2, touch: true }, async (page) => {
      await playScript(page, '4');
      for (const via of ['mouse', 'touch']) {
        const before = (await status(page)).frames;
        const [x, y] = await centreOf(page, '[data-key="31"]');
        await pointerDown(page, via, x, y);
        await sleep(700);
        await pointerMove(page, via, x + 200, y - 150, 3);
        await settle(page);
        const off = (await status(page)).frames;
        await sleep(500);
        await pointerMove(page, via, x, y, 3);
        await sleep(500);
        await pointerUp(page, via);
        await settle(page);
        const after = (await status(page)).frames;
        assert.ok(off - before >= 2, `${via}: repeats while held (${off - before})`);
        assert.equal(after, off, `${via}: ${after - off} keys after sliding off`);
      }
    });
  });
});

describe('"1" acts once per press', () => {
  for (const via of ['mouse', 'touch']) {
    test(`an on-screen "1" held 1.5 s by ${via} at the menu opens the triangle, no more`, async () => {
      await withPageAt(browser, { width: 1024, height: 768, scale: 2, touch: true }, async (page) => {
        assert.equal(await holdKey(page, via, '[data-key="49"]', HOLD_MS), 1);
        assertSameFrame(await canvasFrame(page), replayFrame('1'), 'triangle, shape editing');
      });
    });
  }

  test('a physical "1" held (main row and keypad) acts once; a held → repeats as the system repeats it', async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      for (const code of ['Digit1', 'Numpad1']) {
        // The first keydown, then the system's repeats of the held key.
        for (let i = 0; i < 20; i++) await keyDown(page, code);
        await keyUp(page, code);
        await settle(page);
      }
      assert.equal((await status(page)).frames, 3, 'menu, then one press of each');
      for (let i = 0; i < 6; i++) await keyDown(page, 'ArrowRight');
      await keyUp(page, 'ArrowRight');
      await settle(page);
      // Main-row "1" opened the triangle; keypad "1" ended its editing; → is a gathering step.
      assertSameFrame(await canvasFrame(page), replayFrame('11{right}{right}{right}{right}{right}{right}'), 'held keys');
    });
  });
});
