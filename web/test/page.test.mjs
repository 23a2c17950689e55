// The lesson page from file:// in the engine GAIKAKU_ENGINE names (Chromium, Firefox or WebKit):
// frames against the replay tool, keys, the end and restart, the on-screen keys, the controls at
// start-up, the file's size and what a browser too old for the page is told, and that nothing is
// fetched from anywhere. What an engine cannot do is skipped with its reason.
// (Layout, scaling and fullscreen: layout.test.mjs.)
import { statSync } from 'node:fs';
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  assertCleanLog, assertSameFrame, canvasFrame, dispatchTogether, engine, isShown, launchBrowser,
  numLockOnInstead, openPage, padKey, pagePath, pageUrl, parseScript, playScript, replayFrame, test, waitIdle,
} from './helpers.mjs';
import { cannot } from './operations.mjs';

const { can } = engine;
// Reasons for what this engine cannot do, shown as skips.
const noTouch = cannot.touch;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Opens the page, runs `body`, and checks the page stayed clean (no request, no error).
async function withPage(options, body) {
  const page = await openPage(browser, options);
  try {
    await body(page);
    await assertCleanLog(page);
  } finally {
    await page.close();
  }
}

const gatherTriangle = 'xyz2345678923';           // 13 keys: every step of the triangle
const gatherHexagon = '2345678923456789234567892';  // 25 keys: every step of the hexagon

describe('frames are the replay tool\'s frames', () => {
  const cases = [
    { name: 'menu at start', script: '', via: 'main' },
    { name: 'triangle, main-row digits, whole lesson and back to the menu',
      script: `1{right}{right}{up}{left}{down}1${gatherTriangle}9`, via: 'main' },
    { name: 'quadrilateral, keypad digits, letters, gathering ended early',
      script: '28866{left}{down}221abc1', via: 'numpad' },
    { name: 'pentagon, on-screen keys tapped', script: '3{up}{up}{right}448826{down}{left}123456789', via: 'tap' },
    { name: 'hexagon, keypad with NumLock off, every gathering step',
      script: `48888{right}6224{up}1${gatherHexagon}`, via: 'numlock-off' },
    { name: 'quadrilateral, on-screen keys clicked with a mouse', script: '2{down}{down}86415555', via: 'click' },
    { name: 'keys the lessons ignore change nothing', script: '0q5{up}2 x0{right}', via: 'main' },
  ];
  for (const { name, script, via } of cases) {
    test(name, { skip: via === 'tap' && noTouch }, async (t) => {
      const touch = via === 'tap' ? { touch: true, width: 820, height: 1180 } : {};
      numLockOnInstead.clear();
      await withPage(touch, async (page) => {
        await playScript(page, script, via);
        assertSameFrame(await canvasFrame(page), replayFrame(script), script || '(no keys)');
      });
      if (numLockOnInstead.size) {
        t.diagnostic(`${engine.name}: ${[...numLockOnInstead].join(', ')} typed with NumLock on (WebDriver has no such key with NumLock off)`);
      }
    });
  }

  test('every frame of a pentagon lesson, key by key', async () => {
    const keys = parseScript('3{left}{left}8{up}6{down}2{right}41' + '2'.repeat(21) + '9');
    await withPage({}, async (page) => {
      let played = '';
      for (const key of keys) {
        const step = key.length > 1 ? `{${key}}` : key;
        played += step;
        await playScript(page, step);
        assertSameFrame(await canvasFrame(page), replayFrame(played), played);
      }
    });
  });
});

describe('keyboard', () => {
  test('a held key repeats', {
    skip: !can.keyRepeat && `${engine.name}: a key held down through WebDriver sends no repeats`,
  }, async () => {
    await withPage({}, async (page) => {
      await playScript(page, '2');
      for (let i = 0; i < 5; i++) await page.keyDown('ArrowRight');
      await page.keyUp('ArrowRight');
      await waitIdle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('2{right}{right}{right}{right}{right}'), 'held arrow');
    });
  });

  test('keys during IME composition, with modifiers or unknown to the page are left alone', async (t) => {
    await withPage({}, async (page) => {
      await playScript(page, '2');
      const framesBefore = await page.evaluate(() => window.gaikaku.frames);
      // What an input method sends while it composes: key "Process", key code 229.
      if (can.composingKey) {
        await page.pressComposing('Digit6');
      } else {
        t.diagnostic(`${engine.name}: the input method's key is sent as a page event (its driver cannot type key code 229)`);
        const seen = await page.evaluate(() => {
          const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, code: 'Digit6', key: 'Process', keyCode: 229 });
          if (event.keyCode !== 229) Object.defineProperty(event, 'keyCode', { value: 229 });
          window.dispatchEvent(event);
          return event.defaultPrevented;
        });
        assert.equal(seen, false, 'the input method\'s key was taken');
      }
      const prevented = await page.evaluate(() => {
        const send = (init) => {
          const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
          window.dispatchEvent(event);
          return event.defaultPrevented;
        };
        return {
          composing: send({ code: 'Digit6', key: '6', isComposing: true }),
          control: send({ code: 'Digit6', key: '6', ctrlKey: true }),
          alt: send({ code: 'ArrowUp', key: 'ArrowUp', altKey: true }),
          meta: send({ code: 'KeyR', key: 'r', metaKey: true }),
          tab: send({ code: 'Tab', key: 'Tab' }),
          f5: send({ code: 'F5', key: 'F5' }),
          // The one handled key here: the page keeps the browser from scrolling with it.
          arrow: send({ code: 'ArrowDown', key: 'ArrowDown' }),
        };
      });
      assert.deepEqual(prevented, {
        composing: false, control: false, alt: false, meta: false, tab: false, f5: false, arrow: true,
      });
      await waitIdle(page);
      assert.equal(await page.evaluate(() => window.gaikaku.frames), framesBefore + 1);
      assertSameFrame(await canvasFrame(page), replayFrame('2{down}'), 'only the arrow arrived');
    });
  });

  // Every key the desktop window takes reaches the lesson here too: punctuation as itself, a key
  // with no character as the one other key. At the gathering prompt any key goes on.
  for (const [init, script] of [
    [{ code: 'Minus', key: '-' }, '-'],
    [{ code: 'Slash', key: '/' }, '/'],
    [{ code: 'Backspace', key: 'Backspace' }, '{other}'],
  ]) {
    test(`${init.key} reaches the lesson as ${script}`, async () => {
      await withPage({}, async (page) => {
        await playScript(page, '21');
        const prevented = await page.evaluate((i) => {
          const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...i });
          window.dispatchEvent(event);
          return event.defaultPrevented;
        }, init);
        assert.equal(prevented, true);
        await waitIdle(page);
        assertSameFrame(await canvasFrame(page), replayFrame(`21${script}`), `after ${init.key}`);
      });
    });
  }

  test('digits follow the key\'s place, letters what it types (other layouts, Shift)', async () => {
    await withPage({}, async (page) => {
      // On an AZERTY main row Digit2 types "é" and Digit1 "&"; Shift+A types "A".
      for (const init of [{ code: 'Digit2', key: 'é' }, { code: 'Numpad6', key: 'ArrowRight' },
        { code: 'Digit1', key: '&' }, { code: 'KeyQ', key: 'A', shiftKey: true }]) {
        await page.evaluate((i) => window.dispatchEvent(new KeyboardEvent('keydown', { cancelable: true, ...i })), init);
        await waitIdle(page);
      }
      assertSameFrame(await canvasFrame(page), replayFrame('261a'), 'keys by place and by letter');
    });
  });

  test('keys that arrive together are taken together; the redraw discards the rest', async () => {
    await withPage({}, async (page) => {
      await dispatchTogether(page, ['Digit2', 'ArrowRight', 'ArrowRight', 'Digit8', 'Digit1'].map((code) => ({ code, key: code })));
      await waitIdle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('2({right}{right}81)'), 'burst');
      // The program still answers each key after the burst.
      await playScript(page, '{left}1');
      assertSameFrame(await canvasFrame(page), replayFrame('2({right}{right}81){left}1'), 'after the burst');
    });
  });
});

describe('end of the program and starting again', () => {
  const restartBy = can.touch ? 'tap' : 'click';
  test(`"1" at the end prompt ends; starting again is a fresh program, by ${restartBy} or by Enter`, async (t) => {
    if (!can.touch) t.diagnostic(`${noTouch}: the restart button is clicked instead of tapped`);
    await withPage({ touch: can.touch }, async (page) => {
      const ended = '4{right}{right}88881' + '2345' + '1' + '1';
      await playScript(page, ended);
      assert.equal(await page.evaluate(() => window.gaikaku.ended), true);
      assert.equal(await isShown(page, '#ended'), true);
      assert.match(await page.evaluate(() => document.getElementById('ended').innerText), /学習を終了しました。/);
      assert.equal(await page.evaluate(() => document.getElementById('restart').innerText), 'もう一度はじめる');
      assertSameFrame(await canvasFrame(page), replayFrame(ended), 'last picture stays under the notice');

      // Keys go nowhere while the program is over.
      const frames = await page.evaluate(() => window.gaikaku.frames);
      await page.press('Digit2');
      assert.equal(await page.evaluate(() => window.gaikaku.frames), frames);

      await (can.touch ? page.tap('#restart') : page.click('#restart'));
      await waitIdle(page);
      assert.equal(await page.evaluate(() => window.gaikaku.starts), 2);
      assert.equal(await isShown(page, '#ended'), false);
      assertSameFrame(await canvasFrame(page), replayFrame(''), 'menu after starting again');
      // A lesson after the restart starts from its own start points, whatever came before.
      const after = '4{left}1' + '23';
      await playScript(page, after);
      assertSameFrame(await canvasFrame(page), replayFrame(after), 'hexagon after starting again');

      await playScript(page, '11');
      assert.equal(await page.evaluate(() => window.gaikaku.ended), true);
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'restart');
      await page.press('Enter');
      await waitIdle(page);
      assert.equal(await page.evaluate(() => window.gaikaku.starts), 3);
      const third = '1{down}1xyz';
      await playScript(page, third);
      assertSameFrame(await canvasFrame(page), replayFrame(third), 'triangle after the second start');
    });
  });

  test('an ended program is let go: after many restarts only the running one is alive', {
    skip: !can.collectGarbage && `${engine.name}: its driver cannot force a garbage collection`,
  }, async () => {
    // Keep a weak reference to every program the page starts.
    const keepReferences = () => {
      let factory;
      window.startedPrograms = [];
      Object.defineProperty(window, 'createGaikaku', {
        configurable: true,
        get() { return factory; },
        set(real) {
          factory = (module) => { window.startedPrograms.push(new WeakRef(module)); return real(module); };
        },
      });
    };
    await withPage({ initScripts: [keepReferences] }, async (page) => {
      for (let i = 0; i < 12; i++) {
        await playScript(page, '2{up}12311');
        await page.click('#restart');
        await waitIdle(page);
      }
      // A weak reference lets go of its program only after the task that last read it.
      await page.collectGarbage();
      await page.evaluate(() => new Promise((resolve) => { setTimeout(resolve, 0); }));
      await page.collectGarbage();
      const programs = await page.evaluate(() => ({
        started: window.startedPrograms.length,
        alive: window.startedPrograms.filter((ref) => ref.deref() !== undefined).length,
      }));
      assert.deepEqual(programs, { started: 13, alive: 1 });
    });
  });
});

describe('on-screen keys', () => {
  const via = can.touch ? 'tap' : 'click';
  test(`every on-screen key is labelled with what it types and sends it once (${via})`, async (t) => {
    if (!can.touch) t.diagnostic(`${noTouch}: the keys are clicked instead of tapped`);
    await withPage({ touch: can.touch, width: 820, height: 1180 }, async (page) => {
      // Each press moves a vertex by one step: a double send would move it by two.
      for (const key of ['2', '8', '4', '6', 'up', 'down', 'left', 'right']) await padKey(page, key);
      const script = '4{up}8{left}6{down}2{right}4';
      await playScript(page, script, via);
      assertSameFrame(await canvasFrame(page), replayFrame(script), script);
      assert.equal(await page.evaluate(() => window.gaikaku.frames), parseScript(script).length + 1);
    });
  });
});

describe('start-up', () => {
  // The controls join the page once the answer to a key pressed at once is shown, or, with no
  // key, a moment after the first picture.
  for (const key of ['Digit4', null]) {
    test(key ? 'a key pressed at the first picture is answered, then the controls are shown'
      : 'with no key the controls are shown a moment after the first picture', async () => {
      const page = await browser.open(pageUrl);
      try {
        await page.waitFor(() => window.gaikaku.frames > 0, undefined, { what: 'the first picture' });
        if (key) await page.press(key);
        await page.waitFor(() => !document.body.classList.contains('starting'), undefined,
          { what: 'the page to show its controls' });
        await waitIdle(page);
        assertSameFrame(await canvasFrame(page), replayFrame(key ? '4' : ''), key ?? '(no keys)');
        assert.ok(await page.evaluate(() => !document.getElementById('bar').hidden &&
          getComputedStyle(document.getElementById('bar')).display !== 'none'));
        await assertCleanLog(page);
      } finally {
        await page.close();
      }
    });
  }
});

describe('the page\'s file and the browsers it needs', () => {
  // The most the one file may weigh: what the page's features are allowed to add up to.
  const PAGE_BUDGET = 131321;
  test(`the page stays within ${PAGE_BUDGET} bytes`, () => {
    const { size } = statSync(pagePath);
    assert.ok(size <= PAGE_BUDGET, `${pagePath} is ${size} bytes, over ${PAGE_BUDGET}`);
  });

  // A browser without DecompressionStream cannot unpack the module; one without WebAssembly's
  // vector instructions cannot compile it.
  const tooOld = [
    { name: 'without DecompressionStream', clean: true, script: () => { delete window.DecompressionStream; } },
    {
      name: 'that cannot compile the module', clean: false,
      script: () => {
        const refuse = () => new WebAssembly.CompileError('no vector instructions');
        WebAssembly.Module = function () { throw refuse(); };
        WebAssembly.compile = () => Promise.reject(refuse());
      },
    },
  ];
  for (const { name, clean, script } of tooOld) {
    test(`a browser ${name} is told that it is too old, and nothing starts`, async () => {
      const page = await browser.open(pageUrl, { initScripts: [script] });
      try {
        const said = await page.waitFor(() => {
          const fault = document.getElementById('fault');
          return !fault.hidden && fault.textContent.trim();
        }, undefined, { what: 'the page to say the browser is too old' });
        assert.match(said, /このブラウザは古いため/);
        assert.equal(await page.evaluate(() => window.gaikaku.frames), 0);
        // Where the module cannot compile, the runtime's abort says so on the console too.
        if (clean) await assertCleanLog(page);
      } finally {
        await page.close();
      }
    });
  }
});

describe('offline', () => {
  test('the page is one file with nothing to fetch', async () => {
    const { readFileSync } = await import('node:fs');
    const { pagePath } = await import('./helpers.mjs');
    const html = readFileSync(pagePath, 'utf8');
    assert.doesNotMatch(html, /<(?:script|img|link|iframe|audio|video|source)\b[^>]*\b(?:src|href)\s*=/i);
    // CSS references (url(...) in a style, not a script's createObjectURL(...)).
    assert.doesNotMatch(html, /@import|@font-face|(?<![\w.])url\(\s*['"]?(?!data:)/i);
  });
});
