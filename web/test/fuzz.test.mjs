// Random keys, seeded and bounded, through the page in the engine GAIKAKU_ENGINE names: every
// way of typing, bursts, ends and restarts; the page must stay error-free and keep drawing what
// the replay tool draws.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';

import {
  assertCleanLog, assertSameFrame, canvasFrame, dispatchTogether, engine, launchBrowser, numLockOnInstead, openPage, randomSource,
  replayFrame, replayState, sendKey, test, toScript, waitIdle,
} from './helpers.mjs';
import { cannot } from './operations.mjs';

const seed = Number(process.env.GAIKAKU_FUZZ_SEED ?? 20240611);
const keyCount = Number(process.env.GAIKAKU_FUZZ_KEYS ?? 3000);
const checkEvery = 250;  // compare with the replay tool this often, and at every end

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const digits = '123456789'.split('');
const arrows = ['right', 'left', 'up', 'down'];
const letters = 'abcdefghijklmnopqrstuvwxyz'.split('');
// Keys the page leaves to the browser, and Shift, which is no key of the lesson: they must not
// reach the program.
const ignored = ['Tab', 'Escape', 'Shift', 'Control'];
// Keys that give no character: the program sees them as one other key, as in the desktop window.
const others = ['Backspace', 'F2', 'PageDown', 'Home', 'Delete'];

// On-screen keys are tapped where the engine has real touch, and clicked where it has not.
const press = engine.can.touch ? 'tap' : 'click';

test(`${keyCount} random keys (seed ${seed}) keep the page error-free and in step with the replay tool`, async (t) => {
  const random = randomSource(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  if (!engine.can.touch) t.diagnostic(`${cannot.touch}: on-screen keys are clicked`);
  numLockOnInstead.clear();
  const page = await openPage(browser, { touch: engine.can.touch, width: 1280, height: 900 });
  // Keys since the program last started, in the replay tool's notation (a burst is one group).
  let segment = '';
  let ends = 0;
  let checks = 0;

  const check = async (what) => {
    assertSameFrame(await canvasFrame(page), replayFrame(segment), `${what}, seed ${seed}, keys ${segment}`);
    checks++;
  };

  try {
    for (let i = 0; i < keyCount; i++) {
      const r = random();
      if (r < 0.04) {
        // A burst of keys in one go, as typed during a redraw.
        const burst = Array.from({ length: 2 + Math.floor(random() * 5) }, () => pick([...digits, ...arrows]));
        await dispatchTogether(page, burst.map((key) => {
          const code = key.length > 1 ? `Arrow${key[0].toUpperCase()}${key.slice(1)}` : `Digit${key}`;
          return { code, key: code };
        }));
        segment += `(${toScript(burst)})`;
      } else if (r < 0.06) {
        await page.press(pick(ignored));
      } else if (r < 0.08) {
        await page.press(pick(others));
        segment += '{other}';
      } else {
        let key;
        let via;
        if (r < 0.13) { key = pick([...digits, ...arrows]); via = press; }
        else if (r < 0.50) { key = pick(digits); via = pick(['main', 'numpad', 'numlock-off']); }
        else if (r < 0.75) { key = pick(arrows); via = 'main'; }
        else if (r < 0.92) { key = pick(letters); via = 'main'; }
        else { key = pick(['0', ' ']); via = 'main'; }
        await sendKey(page, key, via);
        segment += toScript([key]);
      }
      if (await waitIdle(page) === 'ended') {
        await check('at the end');
        assert.match(replayState(segment), /^ended yes$/m);
        ends++;
        // Start again, by tap (or click) or by Enter on the focused button. Tab may have taken
        // the keyboard out of the page into the browser (Firefox keeps it there for a click):
        // Enter goes to the button only while the page has the keyboard.
        if (random() >= 0.5 && await page.evaluate(() => document.hasFocus())) {
          await page.press('Enter');
        } else {
          await (press === 'tap' ? page.tap('#restart') : page.click('#restart'));
        }
        await waitIdle(page);
        segment = '';
        await check('after starting again');
      } else if (i % checkEvery === checkEvery - 1) {
        await check(`after key ${i + 1}`);
      }
    }
    await check('after the last key');
    await assertCleanLog(page);
    const starts = await page.evaluate(() => window.gaikaku.starts);
    assert.equal(starts, ends + 1);
    // The run is only worth something if it reached the end of the program a few times.
    assert.ok(ends >= 3, `the program ended only ${ends} times`);
    t.diagnostic(`${keyCount} keys, ${ends} ends and restarts, ${checks} frame checks`);
    if (numLockOnInstead.size) {
      t.diagnostic(`${engine.name}: ${[...numLockOnInstead].join(', ')} typed with NumLock on (WebDriver has no such key with NumLock off)`);
    }
  } finally {
    await page.close();
  }
});
