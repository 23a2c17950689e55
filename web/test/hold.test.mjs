// Held keys on the page in the engine GAIKAKU_ENGINE names: an on-screen key repeats like a
// keyboard's while a mouse or a finger holds it, stops as soon as it is let go or left; "1" acts
// once per press, on screen and on the keyboard.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  assertSameFrame, canvasFrame, engine, launchBrowser, playScript, replayFrame, showPadKeys, test,
} from './helpers.mjs';
import {
  HOLD_DELAY, assertKeyboardRepeats, cannot, centreOf, holdUntilRepeated, pastPendingRepeats, settle,
  status, withPageAt,
} from './operations.mjs';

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

// Holds the on-screen key `selector` by mouse or finger until the page has repeated it `repeats`
// times (0: lets go at once); returns the page's record of the hold and how many frames (one per
// key the lesson took) came of it.
async function holdKey(page, via, selector, repeats) {
  const frames = (await status(page)).frames;
  const hold = await holdUntilRepeated(page, await centreOf(page, selector), via, repeats);
  return { ...hold, steps: (await status(page)).frames - frames };
}

// Every press and repeat the page made of a hold was one key the lesson took, and the repeats
// came as a keyboard's do (operations.mjs).
function assertRepeats(t, hold, what) {
  assertKeyboardRepeats(t, hold, what);
  assert.equal(hold.by, 'pointerup', `${what}: let go by`);
  assert.equal(hold.steps, 1 + hold.count, `${what}: keys the lesson took, for the press and its repeats`);
}

// A hold of about 1.5 s: the press and 17 repeats.
const REPEATS = 17;
const vias = ['mouse', 'touch'];

describe('a held on-screen key repeats like a keyboard', () => {
  for (const via of vias) {
    test(`→ held 1.5 s by ${via} moves the vertex step after step`, { skip: via === 'touch' && cannot.touch }, async (t) => {
      await withTablet(async (page) => {
        await playScript(page, '2');
        const hold = await holdKey(page, via, '[data-key="28"]', REPEATS);
        assertRepeats(t, hold, '→');
        const { steps } = hold;
        assertSameFrame(await canvasFrame(page), replayFrame('2' + '{right}'.repeat(steps)), `${steps} times right`);
      });
    });
  }

  for (const via of vias) {
    test(`a short press by ${via} is one key; the first repeat waits 0.4 s`, { skip: via === 'touch' && cannot.touch }, async (t) => {
      await withTablet(async (page) => {
        await playScript(page, '2');
        // Let go as soon as the page has the press: one key, unless the machine kept the hand
        // down past the first repeat's time (said in the diagnostic).
        const short = await holdKey(page, via, '[data-key="54"]', 0);
        assertRepeats(t, short, 'short press');
        if (short.released - short.pressed < HOLD_DELAY) assert.equal(short.steps, 1, 'a short press');
        const hold = await holdKey(page, via, '[data-key="54"]', 3);
        assertRepeats(t, hold, '6');
        const steps = short.steps + hold.steps;
        assertSameFrame(await canvasFrame(page), replayFrame('2' + '6'.repeat(steps)), 'digit key held');
      });
    });
  }

  for (const via of vias) {
    test(`sliding off the key by ${via} stops the repeat at once; coming back does not restart it`, {
      skip: via === 'touch' && cannot.touch,
    }, async (t) => {
      await withTablet(async (page) => {
        await playScript(page, '4');
        const before = (await status(page)).frames;
        const [x, y] = await centreOf(page, '[data-key="31"]');
        await page.pointerDown(x, y, via);
        await page.waitFor(() => window.gaikaku.hold?.released === null && window.gaikaku.hold.count >= 2, undefined,
          { what: 'two repeats of the held key', timeout: 30000 });
        await page.pointerMove(x + 200, y - 150, { steps: 3 });
        await pastPendingRepeats(page);
        const off = await status(page);
        assertKeyboardRepeats(t, off.hold, `${via} until sliding off`);
        assert.equal(off.hold.by, 'pointerleave', `${via}: the repeat stopped by`);
        assert.equal(off.frames - before, 1 + off.hold.count, `${via}: keys while held`);
        await page.pointerMove(x, y, { steps: 3 });
        await pastPendingRepeats(page);
        await page.pointerUp();
        await pastPendingRepeats(page);
        const after = await status(page);
        assert.equal(after.frames, off.frames, `${via}: ${after.frames - off.frames} keys after sliding off`);
        assert.deepEqual(after.hold, off.hold, `${via}: coming back is no new press`);
      });
    });
  }
});

// A test's click or tap on a key is one press let go at once (the drivers send the release
// right behind the press); one whose release came after the page's first repeat is told as a
// hold by the click itself, not taken as a click.
describe('a click or tap on a key is a click', () => {
  for (const via of vias) {
    const how = via === 'touch' ? 'tap' : 'click';
    test(`a ${how} is one key, let go by its release; a ${how} whose release comes after a repeat is told as a hold`, {
      skip: via === 'touch' && cannot.touch,
    }, async () => {
      await withTablet(async (page) => {
        await playScript(page, '2');
        const press = (selector) => (via === 'touch' ? page.tap(selector) : page.click(selector));
        const before = (await status(page)).frames;
        await press('[data-key="28"]');
        await settle(page);
        const { hold, frames } = await status(page);
        assert.deepEqual([hold.key, hold.count, hold.by], ['28', 0, 'pointerup'], `the ${how}'s press`);
        assert.equal(frames - before, 1, `keys the lesson took for one ${how}`);
        // A driver whose release comes only once the page has repeated the press.
        page.pointerPress = async (x, y, kind) => {
          await page.pointerDown(x, y, kind);
          await page.waitFor(() => window.gaikaku.hold.released === null && window.gaikaku.hold.count >= 1, undefined,
            { what: 'the first repeat of the press', timeout: 30000 });
          await page.pointerUp();
        };
        await assert.rejects(press('[data-key="28"]'),
          new RegExp(`^Error: ${engine.name}: the ${how} on \\[data-key="28"\\] became a hold: .* repeated it [1-9][0-9]* times`));
        await pastPendingRepeats(page);
      });
    });
  }
});

describe('"1" acts once per press', () => {
  for (const via of vias) {
    test(`an on-screen "1" held 1.5 s by ${via} at the menu opens the triangle, no more`, {
      skip: via === 'touch' && cannot.touch,
    }, async (t) => {
      await withTablet(async (page) => {
        // The page repeats the held "1" as any key; the session takes it once.
        const hold = await holdKey(page, via, '[data-key="49"]', REPEATS);
        assertKeyboardRepeats(t, hold, '1');
        assert.equal(hold.steps, 1);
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
