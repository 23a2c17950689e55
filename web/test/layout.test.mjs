// The page's layout in the engine GAIKAKU_ENGINE names: the picture as large as the space the
// controls leave it, exact or sharp device pixels, the keys shown and hidden, the phone's keys
// beside the picture, no scrolling, fullscreen, resizing, and the picture's text for screen
// readers. Screens the engine cannot be (a device scale, a width, a touch screen) are skipped
// with the reason.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import { execFileSync } from 'node:child_process';

import {
  HEIGHT, WIDTH, assertCleanLog, assertSameFrame, canvasFrame, engine, isShown, launchBrowser, openPage, padKey,
  palette, playScript, replayFrame, replayPath, showPadKeys, test, vertexOf,
} from './helpers.mjs';
import {
  attributeOf, cannot, centreOf, clustersShown, devicePixels, drag, enterFullscreen, generation, leaveFullscreen, settle,
  status, textOf, waitSettled, withPageAt,
} from './operations.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Everything on show that the layout places, in CSS px, measured once the page has settled
// (waitSettled, with `expect`) and in the same arrangement.
async function measure(page, expect = {}) {
  for (let look = 0; look < 10; look++) {
    const settled = await waitSettled(page, expect, 'to be measured');
    const m = await measureNow(page);
    if (m.generation === settled.generation) return m;
  }
  return assert.fail('the page arranged itself anew at every look');
}

async function measureNow(page) {
  return page.evaluate(() => {
    const rect = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible';
    const view = document.getElementById('view');
    const picture = shown(view) ? view : document.getElementById('screen');
    const root = document.documentElement;
    return {
      ratio: window.devicePixelRatio,
      viewport: { width: window.innerWidth, height: window.innerHeight },
      scroll: { width: root.scrollWidth, height: root.scrollHeight, client: [root.clientWidth, root.clientHeight] },
      picture: rect(picture),
      pictureId: picture.id,
      stage: rect(document.getElementById('stage')),
      controls: Array.from(document.querySelectorAll('#bar button, #history button, #side, .cluster button')).filter(shown)
        .map((b) => ({
          label: b.textContent, key: b.hasAttribute('data-key'), id: b.id, ...rect(b),
          type: parseFloat(getComputedStyle(b).fontSize),
          clipped: b.scrollWidth > b.clientWidth || b.scrollHeight > b.clientHeight,
        })),
      kind: window.gaikaku.kind,
      keysShown: window.gaikaku.keys,
      touchAction: getComputedStyle(document.body).touchAction,
      pictureTouchAction: getComputedStyle(document.getElementById('stage')).touchAction,
      rendering: getComputedStyle(picture).imageRendering,
      mode: document.compatMode,
      generation: window.gaikaku.settled?.generation ?? 0,
    };
  });
}

const toDevice = (r, ratio) => ({
  left: r.left * ratio, top: r.top * ratio, right: r.right * ratio, bottom: r.bottom * ratio,
  width: r.width * ratio, height: r.height * ratio,
});

// The largest 16:10 rectangle (its area, in device px) that fits the window without covering any
// control or the margin a finger needs around it: the space the controls leave to the picture,
// whatever the page claims it is.
const MARGIN = 8;  // CSS px
function largestFreePicture(viewport, controls) {
  const xs = [...new Set([0, viewport.width, ...controls.flatMap((c) => [c.left, c.right])])].sort((a, b) => a - b);
  const ys = [...new Set([0, viewport.height, ...controls.flatMap((c) => [c.top, c.bottom])])].sort((a, b) => a - b);
  let best = 0;
  for (let a = 0; a < xs.length; a++) {
    for (let b = a + 1; b < xs.length; b++) {
      for (let c = 0; c < ys.length; c++) {
        for (let d = c + 1; d < ys.length; d++) {
          const [x0, x1, y0, y1] = [xs[a], xs[b], ys[c], ys[d]];
          const covered = controls.some((k) => k.left < x1 - 1e-6 && k.right > x0 + 1e-6 && k.top < y1 - 1e-6 && k.bottom > y0 + 1e-6);
          if (covered) continue;
          const width = Math.min(x1 - x0, (y1 - y0) * WIDTH / HEIGHT);
          best = Math.max(best, width * width * HEIGHT / WIDTH);
        }
      }
    }
  }
  return best;
}

const overlaps = (a, b) => a.left < b.right - 0.5 && a.right > b.left + 0.5 && a.top < b.bottom - 0.5 && a.bottom > b.top + 0.5;

// The figures every arrangement must meet; returns the picture in device px. `bar`: whether
// the bar is on show (in fullscreen it gives way after a while).
function checkLayout(m, what, { bar = true } = {}) {
  const { ratio } = m;
  const picture = toDevice(m.picture, ratio);
  const viewport = { width: m.viewport.width * ratio, height: m.viewport.height * ratio };
  const controls = m.controls.map((c) => toDevice({
    left: c.left - MARGIN, top: c.top - MARGIN, right: c.right + MARGIN, bottom: c.bottom + MARGIN,
    width: c.width + 2 * MARGIN, height: c.height + 2 * MARGIN,
  }, ratio));
  const near = (value) => Math.abs(value - Math.round(value)) < 0.02;
  // 16:10, on whole device pixels, inside the window and its area, centred there.
  assert.ok(Math.abs(picture.width * HEIGHT - picture.height * WIDTH) <= WIDTH, `${what}: picture ${picture.width}x${picture.height} not 16:10`);
  assert.ok(near(picture.left) && near(picture.top) && near(picture.width) && near(picture.height),
    `${what}: picture at (${picture.left}, ${picture.top}) ${picture.width}x${picture.height} device px`);
  assert.ok(picture.left >= -0.5 && picture.top >= -0.5 && picture.right <= viewport.width + 0.5 &&
    picture.bottom <= viewport.height + 0.5, `${what}: picture off the window`);
  const stage = toDevice(m.stage, ratio);
  assert.ok(picture.left >= stage.left - 0.5 && picture.right <= stage.right + 0.5 && picture.top >= stage.top - 0.5 &&
    picture.bottom <= stage.bottom + 0.5, `${what}: picture outside its area`);
  assert.ok(Math.abs((picture.left - stage.left) - (stage.right - picture.right)) <= 1.5 &&
    Math.abs((picture.top - stage.top) - (stage.bottom - picture.bottom)) <= 1.5, `${what}: picture not centred in its area`);
  for (const c of m.controls) assert.ok(!overlaps(c, m.picture), `${what}: ${c.label} over the picture`);
  // As large as the controls let it be: at least 90 % of the largest 16:10 rectangle they leave.
  const free = largestFreePicture(viewport, controls);
  const share = picture.width * picture.height / free;
  assert.ok(share >= 0.9, `${what}: picture covers ${(share * 100).toFixed(1)} % of the largest 16:10 rectangle left to it`);
  // Whole-number scale only where it loses little: a whole multiple below 90 % is shown sharp.
  const whole = picture.width / WIDTH;
  assert.equal(m.kind === 'whole', Number.isInteger(Math.round(whole * 1000) / 1000) && m.pictureId === 'screen',
    `${what}: ${m.kind} at ${whole}`);
  // Every control whole, on screen and big enough for a finger; the page cannot scroll.
  for (const c of m.controls) {
    assert.ok(c.width >= 48 - 0.01 && c.height >= 48 - 0.01, `${what}: ${c.label} is ${c.width}x${c.height}`);
    assert.ok(c.left >= 0 && c.top >= 0 && c.right <= m.viewport.width + 0.5 && c.bottom <= m.viewport.height + 0.5,
      `${what}: ${c.label} off screen`);
  }
  // Every button's label (the bar's, the history's, the side switch) in the bar's type, whole.
  const labels = m.controls.filter((c) => !c.key);
  const barType = labels.find((c) => c.id === 'fullscreen')?.type;
  for (const c of labels) {
    assert.ok(c.type >= barType, `${what}: ${c.label} in ${c.type} px type, the bar's ${barType} px`);
    assert.ok(!c.clipped, `${what}: ${c.label} does not fit its ${c.width}x${c.height} button`);
  }
  assert.equal(m.controls.some((c) => c.id === 'fullscreen'), bar, `${what}: the fullscreen button ${bar ? 'not ' : ''}shown`);
  if (!bar) assert.deepEqual(m.controls.filter((c) => !c.key).map((c) => c.label), [], `${what}: the bar's buttons shown`);
  assert.ok(m.scroll.width <= m.scroll.client[0] && m.scroll.height <= m.scroll.client[1], `${what}: page can scroll`);
  assert.equal(m.touchAction, 'none', `${what}: two fingers or a double tap may zoom`);
  assert.equal(m.pictureTouchAction, 'none', `${what}: the browser takes drags on the picture`);
  assert.equal(m.rendering, 'pixelated');
  assert.equal(m.mode, 'CSS1Compat', `${what}: page in quirks mode`);
  if (m.keysShown) checkKeys(m, what);
  else assert.equal(m.controls.filter((c) => c.key).length, 0, `${what}: keys shown though hidden`);
  return picture;
}

// Thirteen keys as on a keypad (7 8 9 over 4 5 6 over 1 2 3, the arrows as a cross); in
// landscape in the bottom quarter of the window or beside the picture.
function checkKeys(m, what) {
  const keys = m.controls.filter((c) => c.key);
  assert.equal(keys.length, 13, `${what}: keys`);
  const at = Object.fromEntries(keys.map((k) => [k.label[0], k]));
  for (const row of [['7', '8', '9'], ['4', '5', '6'], ['1', '2', '3']]) {
    assert.ok(at[row[0]].top === at[row[1]].top && at[row[1]].top === at[row[2]].top, `${what}: row ${row}`);
    assert.ok(at[row[0]].left < at[row[1]].left && at[row[1]].left < at[row[2]].left, `${what}: row ${row}`);
  }
  assert.ok(at['7'].top < at['4'].top && at['4'].top < at['1'].top, `${what}: keypad rows`);
  assert.ok(at['↑'].top < at['←'].top && at['←'].top === at['→'].top && at['→'].top < at['↓'].top, `${what}: arrows`);
  assert.ok(at['←'].left < at['↑'].left && at['↑'].left === at['↓'].left && at['↓'].left < at['→'].left, `${what}: arrows`);
  if (m.viewport.width > m.viewport.height) {
    for (const k of keys) {
      const below = k.top >= m.viewport.height * 0.75 - 0.5;
      const beside = k.right <= m.picture.left + 0.5 || k.left >= m.picture.right - 0.5;
      assert.ok(below || beside, `${what}: key ${k.label} takes more than a quarter of the height`);
    }
  }
}

// What reaches the screen. At a whole scale every device pixel of the picture is the colour of
// its picture pixel; at sharp scale, read at the centre of each picture pixel, at least 99 %;
// below one device pixel per picture pixel, 90 %.
async function checkPixels(page, picture, kind, frame, what) {
  const shot = await devicePixels(page);
  const left = Math.round(picture.left), top = Math.round(picture.top);
  const width = Math.round(picture.width), height = Math.round(picture.height);
  const colourAt = (x, y) => {
    const p = (y * shot.width + x) * shot.channels;
    return [shot.pixels[p], shot.pixels[p + 1], shot.pixels[p + 2]];
  };
  const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
  let wrong = 0;
  let first = '';
  if (kind === 'whole') {
    const n = width / WIDTH;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const expected = palette[frame[Math.floor(y / n) * WIDTH + Math.floor(x / n)]];
        const actual = colourAt(left + x, top + y);
        if (!same(actual, expected)) {
          if (!wrong) first = `(${x}, ${y}) is ${actual}, should be ${expected}`;
          wrong++;
        }
      }
    }
    assert.equal(wrong, 0, `${what}: ${wrong} device pixels differ; first ${first}`);
  } else {
    for (let j = 0; j < HEIGHT; j++) {
      for (let i = 0; i < WIDTH; i++) {
        const x = left + Math.floor((i + 0.5) * width / WIDTH);
        const y = top + Math.floor((j + 0.5) * height / HEIGHT);
        if (!same(colourAt(x, y), palette[frame[j * WIDTH + i]])) wrong++;
      }
    }
    // Reduced below one device pixel per picture pixel, neighbours blend; the picture is still
    // the frame's, and its plain areas keep their exact colours.
    const share = 1 - wrong / (WIDTH * HEIGHT);
    const least = kind === 'sharp' ? 0.99 : 0.9;
    assert.ok(share >= least, `${what}: ${(share * 100).toFixed(2)} % of picture pixels read back exactly`);
  }
}

const script = '2{right}{up}8';  // the quadrilateral being reshaped: lines, dots, letters, text

// The classroom screens: projectors, laptops, a Chromebook, full HD, iPads, a phone; and the
// fractional pixel ratios of laptops set to 125 % and more.
const screens = [
  { name: 'projector', width: 1024, height: 768, scale: 1 },
  { name: 'school laptop', width: 1366, height: 768, scale: 1 },
  { name: 'Chromebook', width: 1280, height: 800, scale: 1 },
  { name: 'full HD monitor', width: 1920, height: 1080, scale: 1 },
  { name: 'iPad landscape', width: 1024, height: 768, scale: 2, touch: true },
  { name: 'iPad portrait', width: 768, height: 1024, scale: 2, touch: true },
  { name: 'phone landscape', width: 740, height: 360, scale: 3, touch: true },
  { name: 'phone portrait', width: 390, height: 844, scale: 3, touch: true },
  { name: 'large tablet', width: 1366, height: 1024, scale: 2, touch: true },
  { name: 'laptop at 125 %', width: 1536, height: 864, scale: 1.25 },
  { name: 'laptop at 150 %', width: 1280, height: 720, scale: 1.5 },
  { name: 'monitor at 175 %', width: 1096, height: 616, scale: 1.75 },
  { name: 'zoomed out', width: 1500, height: 900, scale: 0.8 },
  { name: 'full HD at 200 %', width: 960, height: 540, scale: 2 },
  { name: 'small window', width: 560, height: 360, scale: 1 },
  { name: 'whiteboard', width: 1920, height: 1080, scale: 1, touch: true },
  { name: '4K whiteboard at 200 %', width: 1920, height: 1080, scale: 2, touch: true },
  { name: '4K whiteboard', width: 3840, height: 2160, scale: 1, touch: true },
];

// A screen as this engine can open it: a touch screen only where it has one.
const asOpened = (s) => ({ ...s, touch: !!s.touch && engine.can.touch });
const touchless = (t, s) => {
  if (s.touch && !engine.can.touch) t.diagnostic(`${cannot.touch}: laid out as a screen without touch`);
};

describe('the picture as large as the screen allows', () => {
  for (const s of screens) {
    test(`${s.name}: ${s.width}x${s.height} at ${s.scale}, keys as they start and toggled`, {
      skip: cannot.scale(s.scale) || cannot.width(s.width),
    }, async (t) => {
      touchless(t, s);
      const opened = asOpened(s);
      await withPageAt(browser, opened, async (page) => {
        await playScript(page, script);
        const frame = replayFrame(script);
        // The keys start shown where the main pointer is coarse.
        assert.equal((await status(page)).keys, opened.touch, 'keys at the start');
        for (const keys of ['at the start', 'toggled']) {
          if (keys === 'toggled') {
            await page.click('#keys-toggle');
            await page.waitFor((shown) => window.gaikaku.keys === shown, !opened.touch);
          }
          await settle(page);
          const m = await measure(page);
          const what = `${s.name}, keys ${m.keysShown ? 'shown' : 'hidden'}`;
          const picture = checkLayout(m, what);
          await checkPixels(page, picture, m.kind, frame, what);
          assertSameFrame(await canvasFrame(page), frame, `${what}: the frame itself`);
        }
      });
    });
  }

  test('a landscape phone has its keys beside the picture, a projector under it', async (t) => {
    const phone = { width: 740, height: 360, scale: 3, touch: true };
    touchless(t, phone);
    await withPageAt(browser, asOpened(phone), async (page) => {
      await showPadKeys(page);
      await settle(page);
      const m = await measure(page);
      for (const k of m.controls.filter((c) => c.key)) {
        assert.ok(k.right <= m.picture.left + 0.5 || k.left >= m.picture.right - 0.5, `key ${k.label} under the picture`);
      }
      // The arrows for the left thumb, the digits for the right.
      const arrow = m.controls.find((c) => c.label === '→');
      const digit = m.controls.find((c) => c.label.startsWith('5'));
      assert.ok(arrow.right <= m.picture.left + 0.5 && digit.left >= m.picture.right - 0.5);
    });
    await withPageAt(browser, { width: 1024, height: 768, scale: 1 }, async (page) => {
      await page.click('#keys-toggle');
      await settle(page);
      const m = await measure(page);
      const keys = m.controls.filter((c) => c.key);
      assert.ok(keys.every((k) => k.top >= m.picture.bottom - 0.5), 'keys under the picture');
      const strip = Math.max(...keys.map((k) => k.bottom)) - Math.min(...keys.map((k) => k.top));
      assert.ok(strip <= 768 / 4, `keys take ${strip} px of the height`);
    });
  });

  test('turning the device and resizing the window refit the picture at once', async (t) => {
    const tablet = { width: 1024, height: 768, scale: 2, touch: true };
    touchless(t, tablet);
    await withPageAt(browser, asOpened(tablet), async (page) => {
      await settle(page);
      const landscape = checkLayout(await measure(page), 'landscape');
      let since = await generation(page);
      await page.resizeViewport(768, 1024);
      const portrait = checkLayout(await measure(page, { since, viewport: { width: 768, height: 1024 } }), 'portrait');
      assert.ok(portrait.width < landscape.width, 'portrait picture as wide as the landscape one');
      since = await generation(page);
      await page.resizeViewport(1920, 1080);
      checkLayout(await measure(page, { since, viewport: { width: 1920, height: 1080 } }), 'full HD');
    });
  });

  test('after the lesson has ended the page still refits its last picture', async () => {
    await withPageAt(browser, { width: 1024, height: 768 }, async (page) => {
      const ended = '4{right}{right}88881' + '2345' + '1' + '1';
      await playScript(page, ended);
      assert.equal((await status(page)).ended, true, 'the lesson ended');
      const before = (await status(page)).picture;
      const since = await generation(page);
      await page.resizeViewport(1600, 900);
      await waitSettled(page, { since, viewport: { width: 1600, height: 900 } }, 'the window resized');
      const afterResize = (await status(page)).picture;
      assert.ok(afterResize.width > before.width, 'picture grew with the window');
      const m = await measure(page);
      assert.ok(Math.abs(m.picture.width - afterResize.width) < 0.01);
      assertSameFrame(await canvasFrame(page), replayFrame(ended), 'the last picture stays');
    });
  });

  // The ways a page might scroll, each tried on a landscape phone, where the page is smallest.
  const scrolls = [
    { name: 'the mouse wheel', skip: cannot.wheel, by: (page) => page.wheel(300, 200, 0, 800) },
    {
      name: 'keys or a script',
      by: async (page) => {
        await page.press('PageDown');
        await page.press('End');
        await page.evaluate(() => window.scrollTo(0, 500));
      },
    },
  ];
  for (const { name, skip, by } of scrolls) {
    test(`the page never scrolls by ${name}`, { skip }, async (t) => {
      const phone = { width: 740, height: 360, scale: 3, touch: true };
      touchless(t, phone);
      await withPageAt(browser, asOpened(phone), async (page) => {
        await settle(page);
        await by(page);
        // A scroll, smooth or not, moves by the second display frame after what started it.
        await page.evaluate(() => new Promise((resolve) => {
          requestAnimationFrame(() => requestAnimationFrame(resolve));
        }));
        assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
      });
    });
  }

  test('the fullscreen button fills the screen and back; keys still reach the lesson, not the button', async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      await playScript(page, '2');
      // Reachable: nothing lies over it.
      const [x, y] = await centreOf(page, '#fullscreen');
      assert.equal(await page.evaluate(([px, py]) => document.elementFromPoint(px, py)?.id, [x, y]), 'fullscreen');
      await enterFullscreen(page);
      // The picture takes the whole screen; the bar, back at a move, stands over its edge,
      // reachable, until it gives way (below).
      await page.pointerMove(x + 1, y);
      const over = await measure(page);
      const button = over.controls.find((c) => c.id === 'fullscreen');
      assert.ok(button && overlaps(button, over.picture), 'the bar over the picture in fullscreen');
      const [fx, fy] = await centreOf(page, '#fullscreen');
      assert.equal(await page.evaluate(([px, py]) => document.elementFromPoint(px, py)?.id, [fx, fy]), 'fullscreen');
      // Focus on the button must not turn Space or Enter into presses of it.
      await page.evaluate(() => document.getElementById('fullscreen').focus());
      await page.press('Space');
      await page.press('Enter');
      await settle(page);
      assert.equal(await page.evaluate(() => document.fullscreenElement === document.documentElement), true);
      await waitBar(page, false);
      checkLayout(await measure(page), 'fullscreen', { bar: false });
      await leaveFullscreen(page);
      checkLayout(await measure(page), 'fullscreen left');
      await playScript(page, '{up}');
      assertSameFrame(await canvasFrame(page), replayFrame('2 {up}'), 'Space went to the lesson, Enter was ignored');
    });
  });
});

// Whether the bar is on show, and waiting until it is shown or hidden: the bar, the history and
// the side switch come and go together.
const barShown = () => ['#fullscreen', '#back'].every((s) => getComputedStyle(document.querySelector(s)).visibility === 'visible');
const waitBar = (page, shown) => page.waitFor(
  (wanted) => ['#fullscreen', '#back'].every((s) => getComputedStyle(document.querySelector(s)).visibility === 'visible') === wanted,
  shown, { what: `the bar to be ${shown ? 'shown' : 'hidden'}` });

// The page's record of the bar (status.bar): it gave way no sooner than 3 s after it was last
// brought back. setTimeout waits whole milliseconds, and performance.now() may be coarsened to
// 1 ms (Firefox), so that a timer on time may seem up to 1 ms early.
const CALM_MS = 3000;
function assertCalmOnTime({ bar }, what) {
  assert.notEqual(bar.calm, null, `${what}: the bar has not given way`);
  assert.ok(bar.calm - bar.woken >= CALM_MS - 1,
    `${what}: the bar gave way ${(bar.calm - bar.woken).toFixed(1)} ms after it was brought back, not ${CALM_MS}`);
}

// The picture's share of the largest 16:10 rectangle the window holds, in device px.
const screenShare = (m, picture) => {
  const fit = Math.min(m.viewport.width, m.viewport.height * WIDTH / HEIGHT) * m.ratio;
  return picture.width * picture.height / (fit * fit * HEIGHT / WIDTH);
};

describe('in fullscreen the picture comes first', () => {
  test('the bar gives way after a while, the picture fills the screen; a move brings the bar back over it', async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      await playScript(page, '2');
      await enterFullscreen(page);
      const first = (await status(page)).picture;
      await waitBar(page, false);
      assertCalmOnTime(await status(page), 'in fullscreen');
      const m = await measure(page);
      const picture = checkLayout(m, 'the bar hidden', { bar: false });
      const share = screenShare(m, picture);
      assert.ok(share >= 0.99, `the picture covers ${(share * 100).toFixed(1)} % of the screen's best fit`);
      assert.deepEqual((await status(page)).picture, first, 'the picture moved as the bar went');
      // Where the bar was, the picture is: nothing unseen to press.
      const [x, y] = await centreOf(page, '#fullscreen');
      assert.equal(await page.evaluate(([px, py]) => !!document.elementFromPoint(px, py)?.closest('#stage'), [x, y]), true);
      // A move of the mouse brings it back over the picture's edge, at once and reachable; the
      // picture stays where it is.
      await page.pointerMove(300, 200);
      assert.equal(await page.evaluate(barShown), true, 'the bar back at the move');
      const back = await measure(page);
      assert.ok(back.controls.some((c) => c.id === 'fullscreen' && overlaps(c, back.picture)), 'the bar over the picture');
      assert.equal(await page.evaluate(([px, py]) => document.elementFromPoint(px, py)?.id, [x, y]), 'fullscreen');
      assert.deepEqual((await status(page)).picture, first, 'the picture moved as the bar came back');
      // It gives way again, and the keyboard still works the lesson meanwhile.
      await waitBar(page, false);
      await playScript(page, '{up}');
      assertSameFrame(await canvasFrame(page), replayFrame('2{up}'), 'keys in fullscreen');
      assert.equal(await page.evaluate(barShown), false, 'a key brought the bar back');
      // Tab brings it back, to reach its buttons by the keyboard.
      await page.press('Tab');
      assert.equal(await page.evaluate(barShown), true, 'Tab brought the bar back');
      // Out of fullscreen the bar stays, in a place of its own.
      await leaveFullscreen(page);
      checkLayout(await measure(page), 'fullscreen left');
      assert.equal(await page.evaluate(barShown), true);
    });
  });

  // The browser's own fullscreen cannot be entered headless: the page is told it is in it,
  // as the browser tells it (display-mode).
  test('the browser\'s own fullscreen (its menu, F11, a Chromebook\'s key) counts too', async () => {
    const own = () => {
      const real = window.matchMedia.bind(window);
      window.matchMedia = (query) => (query === '(display-mode: fullscreen)'
        ? { matches: true, media: query, addEventListener() {}, removeEventListener() {} } : real(query));
    };
    const page = await openPage(browser, { width: 1280, height: 800, initScripts: [own] });
    try {
      await settle(page);
      await waitBar(page, false);
      const m = await measure(page);
      const share = screenShare(m, checkLayout(m, 'the browser\'s fullscreen', { bar: false }));
      assert.ok(share >= 0.99, `the picture covers ${(share * 100).toFixed(1)} % of the screen's best fit`);
      await assertCleanLog(page);
    } finally {
      await page.close();
    }
  });

  test('shown keys stay and keep their room; only the bar gives way, in its own place', async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      await playScript(page, '2');
      await showPadKeys(page);
      await enterFullscreen(page);
      const first = await measure(page);
      checkLayout(first, 'keys shown, the bar shown');
      await waitBar(page, false);
      const m = await measure(page);
      checkLayout(m, 'keys shown, the bar hidden', { bar: false });
      assert.equal(await clustersShown(page), 2, 'keys hidden with the bar');
      assert.deepEqual(m.picture, first.picture, 'the picture moved as the bar went');
      // A shown key acts at once.
      await page.click(await padKey(page, 'up'));
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('2{up}'), 'the on-screen ↑ in fullscreen');
    });
  });

  test('a mouse drag on the picture does not keep the bar or bring it back; a move without a button does', async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      await playScript(page, '2');
      await enterFullscreen(page);
      await waitBar(page, false);
      const { picture } = await status(page);
      const scale = picture.width / WIDTH;
      const [vx, vy] = vertexOf('2', 'A');
      const at = ([px, py]) => [picture.left + px * scale, picture.top + py * scale];
      // The press brings the bar back, as every press does; held, the bar gives way again on
      // its time, and the drag's moves (47 picture pixels right and 31 down: four steps right
      // and three down) keep it away.
      const [x0, y0] = at([vx + 2, vy - 2]);
      await page.pointerDown(x0, y0, 'mouse');
      await waitBar(page, true);
      const pressed = (await status(page)).bar;
      await waitBar(page, false);
      assertCalmOnTime(await status(page), 'a held press');
      const [x1, y1] = at([vx + 49.3, vy + 29.4]);
      await page.pointerMove(x1, y1, { steps: 8 });
      await settle(page);
      const held = await status(page);
      assert.equal(await page.evaluate(barShown), false, 'the drag brought the bar back');
      assert.equal(held.bar.woken, pressed.woken, 'a move of the drag woke the bar');
      await page.pointerUp();
      await settle(page);
      assert.equal(await page.evaluate(barShown), false, 'letting go brought the bar back');
      assertSameFrame(await canvasFrame(page), replayFrame('2{right}{right}{right}{right}{down}{down}{down}'),
        'the drag in calm fullscreen');
      // A move with no button down brings it back.
      await page.pointerMove(x1 + 20, y1 + 20);
      await waitBar(page, true);
    });
  });

  test('a touch that brings the bar back does nothing else; the next one drags', { skip: cannot.touch }, async () => {
    await withPageAt(browser, { width: 1280, height: 800, touch: true }, async (page) => {
      await playScript(page, '2');
      await page.tap('#keys-toggle');
      await page.waitFor(() => !window.gaikaku.keys);
      await enterFullscreen(page, 'tap');
      await waitBar(page, false);
      const { picture } = await status(page);
      const scale = picture.width / WIDTH;
      const [vx, vy] = vertexOf('2', 'A');
      const at = ([px, py]) => [picture.left + px * scale, picture.top + py * scale];
      // 47 picture pixels right and 31 down: four steps right and three down.
      const touchDrag = () => drag(page, 'touch', at([vx + 2, vy - 2]), at([vx + 49.3, vy + 29.4]), 8);
      await touchDrag();
      await settle(page);
      assert.equal(await page.evaluate(barShown), true, 'the touch brought the bar back');
      assertSameFrame(await canvasFrame(page), replayFrame('2'), 'the touch that woke the bar moved the vertex');
      await touchDrag();
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('2{right}{right}{right}{right}{down}{down}{down}'), 'the next drag');
    });
  });
});

describe('the keys give way to the picture', () => {
  // 1500x900, keys hidden: the bar under the picture leaves 1500x836 device px, beside it
  // 1344x900; each shows the picture at twice its size (1280x800 is over 90 % of either's exact
  // fit), so the arrangement offered first is the one taken, and the bar stays under it.
  test('of two arrangements that show the picture equally large, the first is taken', async () => {
    await withPageAt(browser, { width: 1500, height: 900 }, async (page) => {
      const m = await measure(page);
      checkLayout(m, 'a tie');
      const { layouts, layout, picture, kind } = await status(page);
      assert.deepEqual(layouts.map((l) => l.name), ['bar-below', 'bar-beside']);
      for (const area of layouts) {
        assert.ok(area.width >= 1280 && area.height >= 800 && Math.min(area.width, area.height * WIDTH / HEIGHT) * 0.9 <= 1280,
          `${area.name}: ${area.width}x${area.height} does not show the picture at exactly twice its size`);
      }
      assert.deepEqual([kind, picture.width, picture.height], ['whole', 1280, 800]);
      assert.equal(layout, 'bar-below', 'the later of two equal arrangements taken');
      const bar = m.controls.find((c) => c.id === 'fullscreen');
      assert.ok(bar.top >= m.picture.bottom - 0.5, 'the bar moved beside the picture');
    });
  });

  test('a clearly labelled toggle shows and hides the keys; the picture takes the room', async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      await settle(page);
      assert.equal(await textOf(page, '#keys-toggle'), 'キーを出す');
      assert.equal(await attributeOf(page, '#keys-toggle', 'aria-expanded'), 'false');
      assert.equal(await clustersShown(page), 0, 'keys hidden with a mouse');
      const hidden = checkLayout(await measure(page), 'hidden');
      await page.click('#keys-toggle');
      await settle(page);
      assert.equal(await textOf(page, '#keys-toggle'), 'キーをかくす');
      assert.equal(await attributeOf(page, '#keys-toggle', 'aria-expanded'), 'true');
      const shown = checkLayout(await measure(page), 'shown');
      assert.ok(shown.width < hidden.width, 'the keys take room from the picture');
      // The keys work, and the toggle took no key from the lesson.
      await page.click('[data-key="50"]');
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('2'), 'the on-screen 2');
      await page.click('#keys-toggle');
      await settle(page);
      assert.equal(await clustersShown(page), 0);
      assert.deepEqual(checkLayout(await measure(page), 'hidden again'), hidden);
    });
  });

  test('with a finger or pen as the main pointer the keys are shown at the start; no setting is kept', {
    skip: cannot.touch,
  }, async () => {
    for (let i = 0; i < 2; i++) {
      await withPageAt(browser, { width: 1024, height: 768, scale: 2, touch: true }, async (page) => {
        await settle(page);
        assert.equal(await textOf(page, '#keys-toggle'), 'キーをかくす');
        assert.equal(await clustersShown(page), 2);
        await page.tap('#keys-toggle');
        await page.waitFor(() => !window.gaikaku.keys);
        assert.deepEqual(await page.evaluate(() => [localStorage.length, sessionStorage.length, document.cookie]), [0, 0, '']);
      });
    }
  });

  test('on-screen 8 4 6 2 show which way they move the vertex', async () => {
    await withPageAt(browser, { width: 1024, height: 768, scale: 2, touch: engine.can.touch }, async (page) => {
      const marks = await page.evaluate(() => Object.fromEntries(['56', '52', '54', '50'].map((code) => {
        const key = document.querySelector(`[data-key="${code}"]`);
        return [key.firstChild.textContent, key.querySelector('.mark')?.textContent];
      })));
      assert.deepEqual(marks, { 8: '↑', 4: '←', 6: '→', 2: '↓' });
    });
  });
});

// Interactive whiteboards and large displays: full HD and 4K panels at 100 % and 200 %.
const boards = [
  { width: 1920, height: 1080, scale: 1 },
  { width: 1920, height: 1080, scale: 2 },
  { width: 3840, height: 2160, scale: 1 },
  { width: 3840, height: 2160, scale: 2 },
];

// Where the controls are: all right of the picture, all left of it, or neither; and how wide
// a band of the screen they take together.
function sideOf(m) {
  const left = Math.min(...m.controls.map((c) => c.left));
  const right = Math.max(...m.controls.map((c) => c.right));
  const side = left >= m.picture.right - 0.5 ? 'right' : right <= m.picture.left + 0.5 ? 'left' : 'around';
  return { side, band: right - left };
}

// Presses the side switch and waits for the picture to have moved away from the side the
// controls go to (`to`: 'left' or 'right').
async function switchSide(page, to) {
  const since = await generation(page);
  await page.click('#side');
  await page.waitFor((left) => left ? window.gaikaku.picture.left > 100 : window.gaikaku.picture.left < 100, to === 'left',
    { what: `the controls to go ${to}` });
  await waitSettled(page, { since, side: to }, `the controls gone ${to}`);
}

// Moves the controls from the right side to the left by the switch; the layout after the move,
// checked (`what` names it in a failure).
async function switchRightToLeft(page, what) {
  assert.equal(sideOf(await measure(page)).side, 'right');
  await switchSide(page, 'left');
  const m = await measure(page);
  checkLayout(m, what);
  assert.equal(sideOf(m).side, 'left');
  return m;
}

// Reloads the page and waits for it to be ready again, its keys shown.
async function reload(page) {
  await page.reload();
  await page.waitFor(() => window.gaikaku?.waiting && !document.body.classList.contains('starting'), undefined,
    { what: 'the page to start again' });
  await showPadKeys(page);
  await settle(page);
}

describe('a large screen has every control on one side, the side the teacher chose', () => {
  for (const b of boards) {
    test(`${b.width}x${b.height} at ${b.scale}: keys, bar and history in one column; the switch moves it; a reload keeps it`, {
      skip: cannot.scale(b.scale) || cannot.device(b.width * b.scale, b.height * b.scale),
    }, async (t) => {
      const board = { ...b, touch: true };
      touchless(t, board);
      const page = await openPage(browser, asOpened(board));
      try {
        await showPadKeys(page);
        await settle(page);
        const at = async (what) => {
          const m = await measure(page);
          const picture = checkLayout(m, what);
          // The column costs the picture nothing on a 16:9 board: it fills the height.
          assert.ok(Math.abs(picture.height - m.viewport.height * m.ratio) <= 1, `${what}: picture ${picture.height} device px high`);
          assert.equal(m.controls.filter((c) => c.key).length, 13, `${what}: keys`);
          assert.ok(m.controls.some((c) => c.id === 'side'), `${what}: no side switch`);
          const { side, band } = sideOf(m);
          assert.ok(band <= 3 * 80 + 2 * 6 + 0.5, `${what}: the controls spread over ${band} CSS px`);
          return { side, picture, label: await textOf(page, '#side') };
        };
        const start = await at('at the start');
        assert.deepEqual([start.side, start.label], ['right', '← 左へ']);
        await switchSide(page, 'left');
        const moved = await at('moved');
        assert.deepEqual([moved.side, moved.label], ['left', '右へ →']);
        assert.equal(moved.picture.width, start.picture.width, 'the picture kept its size');
        await reload(page);
        const kept = await at('after a reload');
        assert.deepEqual([kept.side, kept.label], ['left', '右へ →']);
        await switchSide(page, 'right');
        assert.equal((await at('moved back')).side, 'right');
        await assertCleanLog(page);
      } finally {
        await page.evaluate(() => localStorage.clear()).catch(() => {});
        await page.close();
      }
    });
  }

  test('with the keys hidden the bar stands on the chosen side', async () => {
    await withPageAt(browser, { width: 1920, height: 1080 }, async (page) => {
      try {
        await settle(page);
        await switchRightToLeft(page, 'keys hidden, moved');
        // Showing the keys keeps the side.
        await showPadKeys(page);
        await settle(page);
        assert.equal(sideOf(await measure(page)).side, 'left');
      } finally {
        await page.evaluate(() => localStorage.clear());
      }
    });
  });

  test('where the page may keep nothing, the switch still works and nothing goes wrong', async () => {
    // Storage that refuses every use, as a private window or a file's page may.
    const refuse = () => {
      Object.defineProperty(window, 'localStorage', {
        configurable: true, get() { throw new DOMException('refused', 'SecurityError'); },
      });
    };
    const page = await openPage(browser, { width: 1920, height: 1080, initScripts: [refuse] });
    try {
      await showPadKeys(page);
      await settle(page);
      await switchRightToLeft(page, 'moved without storage');
      await assertCleanLog(page);
    } finally {
      await page.close();
    }
  });

  test('below a large screen the keys stay where they were (a large tablet, a laptop at 125 %)', async (t) => {
    for (const screen of [{ width: 1366, height: 1024, scale: 2, touch: true }, { width: 1536, height: 864, scale: 1.25 }]) {
      if (cannot.scale(screen.scale)) {
        t.diagnostic(cannot.scale(screen.scale));
        continue;
      }
      touchless(t, screen);
      await withPageAt(browser, asOpened(screen), async (page) => {
        await showPadKeys(page);
        await settle(page);
        assert.equal(await isShown(page, '#side'), false, `${screen.width}x${screen.height}: a side switch`);
        assert.equal(sideOf(await measure(page)).side, 'around');
      });
    }
  });
});

// The text grid's rows as the replay tool prints them, without the empty ones.
function replayText(keys) {
  const out = execFileSync(replayPath, ['--keys', keys, '--text'], { encoding: 'utf8' });
  return out.split('\n').map((line) => line.slice(1)).filter((line) => line.length > 0).map((line) => `${line}\n`).join('');
}

// The rows as a screen reader is to say them: キー where the screen writes キ－ (a minus).
function spokenText(keys) {
  return replayText(keys).replaceAll('キ－', 'キー');
}

describe('the picture\'s text for screen readers', () => {
  test('a polite live region holds the text grid\'s rows at every frame, announced once per change', async () => {
    await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
      await settle(page);
      const region = () => textOf(page, '#screen-text');
      assert.equal(await attributeOf(page, '#screen-text', 'aria-live'), 'polite');
      assert.equal(await attributeOf(page, '#screen', 'aria-describedby'), 'screen-text');
      assert.equal(await region(), spokenText(''));
      await page.evaluate(() => {
        window.regionChanges = 0;
        new MutationObserver((records) => { window.regionChanges += records.length ? 1 : 0; })
          .observe(document.getElementById('screen-text'), { childList: true, characterData: true, subtree: true });
      });
      // The question and the instruction: one change.
      await playScript(page, '2');
      assert.equal(await region(), spokenText('2'));
      assert.equal(await page.evaluate(() => window.regionChanges), 1);
      // Moving a vertex redraws the picture but not its text: nothing to announce again.
      await playScript(page, '{right}{right}8');
      assert.equal(await page.evaluate(() => window.regionChanges), 1);
      assert.equal(await region(), spokenText('2{right}{right}8'));
      // Gathering's messages change the text again.
      await playScript(page, '1');
      assert.equal(await region(), spokenText('2{right}{right}81'));
      assert.equal(await page.evaluate(() => window.regionChanges), 2);
    });
  });

  // The menu's prompt and the triangle's instruction hold キ－ once on the screen, the
  // quadrilateral's twice in one row: every one is spoken キー, and the screen keeps キ－.
  const keyTexts = [
    { keys: '', shown: 1 },
    { keys: '1', shown: 1 },
    { keys: '2', shown: 2 },
  ];
  test('the spoken text says キー where the screen shows キ－; the screen keeps its own text', async () => {
    for (const { keys, shown } of keyTexts) {
      await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
        await settle(page);
        await playScript(page, keys);
        const screen = replayText(keys);
        assert.equal(screen.split('キ－').length - 1, shown, `キ－ on the screen after "${keys}": ${screen}`);
        const region = await textOf(page, '#screen-text');
        assert.equal(region, spokenText(keys), `after "${keys}"`);
        assert.equal(region.split('キー').length - 1, shown, `キー spoken after "${keys}": ${region}`);
        assert.ok(!region.includes('－'), `a minus spoken after "${keys}": ${region}`);
        assertSameFrame(await canvasFrame(page), replayFrame(keys), `the picture after "${keys}"`);
      });
    }
  });
});
