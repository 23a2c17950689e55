// A storm of random events through the page in Chromium (keys, bursts, on-screen keys, drags by
// mouse and finger, second fingers, the mouse's other button, resizes), checked against the
// replay tool: the page's window session logs every event it took in the replay notation, and at
// every end of the program, now and then, and at the end of the run, the page's picture and end
// are the replay tool's for that log.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  HEIGHT, WIDTH, assertCleanLog, assertSameFrame, canvasFrame, dispatchTogether, engine, launchBrowser, pageUrl,
  randomSource, replayPath, test, waitFitted, waitIdle,
} from './helpers.mjs';

const seed = Number(process.env.GAIKAKU_STRESS_SEED ?? 20261224);
const eventCount = Number(process.env.GAIKAKU_STRESS_EVENTS ?? 2500);
const checkEvery = Number(process.env.GAIKAKU_STRESS_CHECK_EVERY ?? 150);
// A script longer than this cannot go on the replay tool's command line.
const argumentLimit = 120000;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const keyCodes = [
  ...'123456789'.split('').map((d) => `Digit${d}`), 'Numpad2', 'Numpad4', 'Numpad6', 'Numpad8',
  'ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'KeyX', 'KeyA', 'Space',
  'Minus', 'Backspace', 'Enter',
];
const padKeys = ['28', '29', '30', '31', '49', '50', '52', '54', '56'];
const sizes = [[1280, 900], [1024, 768], [800, 600], [1366, 768], [700, 1000], [900, 700]];
// Where the vertices of the shapes tend to stand, in picture pixels: drags start near them.
const spots = [[300, 50], [80, 200], [300, 350], [520, 200], [200, 120], [420, 300]];

// The replay tool's picture and state for a log.
function replay(log) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-stress-'));
  try {
    const screen = join(dir, 'screen.pgm');
    const state = execFileSync(replayPath, ['--keys', log, '--screen', screen, '--state'], { encoding: 'utf8' });
    const bytes = readFileSync(screen);
    const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(bytes.subarray(0, 32).toString('latin1'));
    return { state, frame: new Uint8Array(bytes.subarray(header[0].length, header[0].length + WIDTH * HEIGHT)) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const skip = engine.name !== 'chromium' && `${engine.name}: the stress run is Chromium's`;

test(`${eventCount} random events (seed ${seed}) draw what the replay tool draws for the page's own log`, { skip, timeout: 600000 }, async (t) => {
  const random = randomSource(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const page = await browser.open(`${pageUrl}#log`, { width: 1280, height: 900, touch: true });
  let checks = 0;
  let ends = 0;
  const tally = {};

  const check = async (what, ended) => {
    const log = await page.evaluate(() => window.gaikaku.log);
    if (log.length > argumentLimit) {
      t.diagnostic(`${what}: a log of ${log.length} characters is too long for the command line; not checked`);
      return;
    }
    const { state, frame } = replay(log);
    const shown = await canvasFrame(page);
    // Where the picture differs, the log and the page's picture beside it (as the replay tool
    // writes its own, --screen) are kept in a folder of their own, which the failure names; a
    // run that passes leaves nothing behind.
    let logFile = '(not kept)';
    if (shown.some((index, i) => index !== frame[i])) {
      const kept = mkdtempSync(join(tmpdir(), `gaikaku-stress-${seed}-`));
      logFile = join(kept, 'events.log');
      writeFileSync(logFile, log);
      writeFileSync(join(kept, 'page.pgm'), Buffer.concat([Buffer.from(`P5\n${WIDTH} ${HEIGHT}\n15\n`), Buffer.from(shown)]));
    }
    assertSameFrame(shown, frame, `${what}, seed ${seed}, log in ${logFile}, ending ${log.slice(-300)}`);
    assert.match(state, new RegExp(`^ended ${ended ? 'yes' : 'no'}$`, 'm'), `${what}: the replay's end`);
    checks++;
  };

  // A point on or around the picture, in CSS px: near a vertex's usual place, or anywhere, and
  // sometimes well off the picture.
  const pointAt = async () => {
    const { picture } = await page.evaluate(() => ({ picture: window.gaikaku.picture }));
    const scale = picture.width / WIDTH;
    let [x, y] = random() < 0.6 ? pick(spots) : [random() * WIDTH, random() * HEIGHT];
    x += (random() - 0.5) * 30;
    y += (random() - 0.5) * 30;
    if (random() < 0.15) y += (random() < 0.5 ? -1 : 1) * (60 + random() * 200);
    return [picture.left + x * scale, picture.top + y * scale];
  };

  const synthetic = (type, [x, y], init) => page.evaluate(([type, x, y, init]) => {
    document.getElementById('stage').dispatchEvent(new PointerEvent(type, {
      bubbles: true, cancelable: true, clientX: x, clientY: y, ...init,
    }));
  }, [type, x, y, init]);

  try {
    await waitIdle(page);
    for (let i = 0; i < eventCount; i++) {
      const r = random();
      let kind;
      if (r < 0.35) {
        kind = 'key';
        await page.press(pick(keyCodes));
      } else if (r < 0.42) {
        kind = 'burst';
        const burst = Array.from({ length: 2 + Math.floor(random() * 4) }, () => pick(keyCodes.slice(0, 17)));
        await dispatchTogether(page, burst.map((code) => ({ code, key: code.startsWith('Arrow') ? code : code.slice(-1) })));
      } else if (r < 0.52) {
        kind = 'on-screen key';
        const shown = await page.evaluate(() => !document.getElementById('digits').hidden &&
          document.body.classList.contains('fitted') && !document.getElementById('digits').classList.contains('off'));
        if (shown) await page.tap(`[data-key="${pick(padKeys)}"]`);
      } else if (r < 0.80) {
        kind = random() < 0.5 ? 'drag by mouse' : 'drag by finger';
        const from = await pointAt();
        const to = await pointAt();
        await page.pointerDown(...from, kind === 'drag by mouse' ? 'mouse' : 'touch');
        await page.pointerMove(...to, { steps: 1 + Math.floor(random() * 8) });
        // Sometimes a key while the pointer is held.
        if (random() < 0.2) await page.press(pick(keyCodes));
        await page.pointerUp();
      } else if (r < 0.88) {
        kind = 'second finger';
        const a = await pointAt();
        const b = await pointAt();
        const c = await pointAt();
        await page.touches([a]);
        await page.touches([a, b]);
        await page.touches([c, b]);
        await page.touches([c]);
        await page.touches([]);
      } else if (r < 0.93) {
        kind = 'other mouse button';
        const at = await pointAt();
        const to = await pointAt();
        const init = { pointerId: 41, pointerType: 'mouse', isPrimary: true, button: 2, buttons: 2 };
        await synthetic('pointerdown', at, init);
        await synthetic('pointermove', to, { ...init, button: -1 });
        await synthetic('pointerup', to, { ...init, buttons: 0 });
      } else {
        kind = 'resize';
        const [width, height] = pick(sizes);
        await page.resizeViewport(width, height);
        await waitFitted(page);
      }
      tally[kind] = (tally[kind] ?? 0) + 1;
      if (await waitIdle(page) === 'ended') {
        ends++;
        await check(`at end ${ends} (event ${i + 1}, ${kind})`, true);
        await page.tap('#restart');
        await waitIdle(page);
      } else if (i % checkEvery === checkEvery - 1) {
        await check(`after event ${i + 1} (${kind})`, false);
      }
    }
    await check('after the last event', false);
    await assertCleanLog(page);
    t.diagnostic(`${eventCount} events (${Object.entries(tally).map(([k, n]) => `${n} ${k}`).join(', ')}), ` +
      `${ends} ends, ${checks} checks against the replay tool`);
  } finally {
    await page.close();
  }
});
