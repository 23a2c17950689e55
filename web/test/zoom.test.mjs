// The page takes no zoom in the engine GAIKAKU_ENGINE names: two fingers spread, a pinch by
// fingers or on a trackpad, a wheel turned with Ctrl and a double tap, in every region of the
// page (the picture, the gap between the key groups, a key, the bar, the history buttons, the
// window's margin), leave it unzoomed, laid out as it was, its picture whole in view; where a
// browser zooms all the same, the page follows what is on show. Gestures an engine's driver
// cannot send are skipped with the reason.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  HEIGHT, WIDTH, assertSameFrame, canvasFrame, engine, launchBrowser, openPage, playScript, replayFrame, showPadKeys,
  test, vertexOf,
} from './helpers.mjs';
import { cannot, settle, status, withPageAt } from './operations.mjs';

const { can } = engine;
const noPinch = !can.pinch && `${engine.name}: its driver has no pinch gesture of the browser's own`;

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Desktop browsers on touch screens, where the page's viewport tag counts for nothing: a
// whiteboard (its controls in one column beside the picture) and a Windows 2-in-1 or a touch
// Chromebook (the keys under the picture).
const screens = [
  { name: 'whiteboard', width: 1920, height: 1080 },
  { name: 'touch laptop', width: 1280, height: 800 },
];
const opened = (s) => ({ width: s.width, height: s.height, touch: can.touch, mobile: false });

// A point in each region of the page, in CSS px, and the id (or tag) of what is there.
function regions(page) {
  return page.evaluate(() => {
    const box = (s) => document.querySelector(s).getBoundingClientRect();
    const centre = (r) => [r.left + r.width / 2, r.top + r.height / 2];
    const p = window.gaikaku.picture;
    const a = box('#arrows'), d = box('#digits');
    const between = d.left >= a.right ? [(a.right + d.left) / 2, (a.top + a.bottom) / 2]
      : [(a.left + a.right) / 2, (a.bottom + d.top) / 2];
    const list = {
      'the picture': [p.left + p.width / 2, p.top + p.height / 2],
      'the gap between the key groups': between,
      'a key': centre(box('[data-key="53"]')),
      'the bar': centre(box('#save')),
      'the history buttons': centre(box('#to-shape')),
      "the window's margin": [innerWidth - 3, 3],
    };
    return Object.entries(list).map(([name, [x, y]]) => {
      const there = document.elementFromPoint(x, y);
      return { name, x, y, at: there?.id || there?.tagName };
    });
  });
}

// The page's zoom, pixel ratio, layout and picture, and whether the picture is whole inside the
// part of the page on show.
function view(page) {
  return page.evaluate(() => {
    const shown = ['view', 'screen'].map((id) => document.getElementById(id))
      .find((c) => c.getClientRects().length && getComputedStyle(c).visibility === 'visible');
    const r = shown.getBoundingClientRect();
    const v = visualViewport;
    const inside = r.left >= v.offsetLeft - 0.5 && r.top >= v.offsetTop - 0.5 &&
      r.right <= v.offsetLeft + v.width + 0.5 && r.bottom <= v.offsetTop + v.height + 0.5;
    return { scale: v.scale, ratio: devicePixelRatio, layout: window.gaikaku.layout, picture: window.gaikaku.picture, inside,
      share: r.width / v.width };
  });
}

const frames = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// Two fingers put down 20 px apart about (x, y) and spread 300 px, inside the window.
async function spread(page, x, y, { height }) {
  const inside = (v) => Math.max(2, Math.min(height - 2, v));
  for (let i = 0; i <= 10; i++) await page.touches([[x, inside(y - 10 - 15 * i)], [x, inside(y + 10 + 15 * i)]]);
  await page.touches([]);
}

const gestures = [
  { name: 'two fingers spread', skip: cannot.touch, by: (page, { x, y }, s) => spread(page, x, y, s) },
  { name: 'a pinch of two fingers', skip: noPinch || cannot.touch, by: (page, { x, y }) => page.pinch(x, y, 3, 'touch') },
  { name: 'a pinch on a trackpad', skip: noPinch, by: (page, { x, y }) => page.pinch(x, y, 3, 'mouse') },
  {
    name: 'the wheel turned with Ctrl',
    skip: cannot.wheel,
    by: async (page, { x, y }) => {
      await page.keyDown('Control');
      await page.wheel(x, y, 0, -400);
      await page.keyUp('Control');
    },
  },
  {
    name: 'a double tap',
    skip: cannot.touch,
    by: async (page, { x, y }) => {
      await page.pointerPress(x, y, 'touch');
      await page.pointerPress(x, y, 'touch');
    },
  },
];

describe('no gesture zooms the page', () => {
  for (const s of screens) {
    for (const g of gestures) {
      test(`${s.name}: ${g.name}, in every region`, { skip: g.skip }, async () => {
        await withPageAt(browser, opened(s), async (page) => {
          await playScript(page, '2');
          await showPadKeys(page);
          await settle(page);
          const first = await view(page);
          assert.equal(first.inside, true, 'the picture whole in view at the start');
          const points = await regions(page);
          const found = Object.fromEntries(points.map((p) => [p.name, p.at]));
          // Each point is in the region it is named for.
          assert.ok(['view', 'screen'].includes(found['the picture']), `the picture: ${found['the picture']}`);
          assert.equal(found['the gap between the key groups'], 'BODY');
          assert.equal(found['a key'], 'BUTTON');
          assert.equal(found['the bar'], 'save');
          assert.equal(found['the history buttons'], 'to-shape');
          for (const point of points) {
            await g.by(page, point, s);
            await frames(page);
            const now = await view(page);
            assert.equal(now.scale, 1, `${point.name}: zoomed to ${now.scale}`);
            assert.equal(now.ratio, first.ratio, `${point.name}: the pixel ratio changed`);
            assert.equal(now.inside, true, `${point.name}: the picture out of view`);
          }
          // A zoom that comes late is a zoom too: it is on show within a few display frames.
          await page.evaluate((n) => new Promise((resolve) => {
            const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : resolve());
            next(n);
          }), 20);
          await settle(page);
          const last = await view(page);
          assert.deepEqual(last, first, 'the page after the gestures');
        });
      });
    }
  }

  // What WebKit's driver cannot send is checked where it starts: the page turns it down.
  test('every region turns down what would zoom it: two-finger moves, Ctrl with the wheel, gesture events', async (t) => {
    await withPageAt(browser, opened(screens[0]), async (page) => {
      await playScript(page, '2');
      await showPadKeys(page);
      await settle(page);
      for (const point of await regions(page)) {
        const refused = await page.evaluate(({ x, y }) => {
          const target = document.elementFromPoint(x, y);
          const cancelled = (event) => {
            target.dispatchEvent(event);
            return event.defaultPrevented;
          };
          const options = { bubbles: true, cancelable: true };
          // Touch events made by a script, where the engine makes them (WebKitGTK has the
          // names without the constructors).
          const touch = (count) => {
            let event;
            try {
              const fingers = Array.from({ length: count }, (_, id) => new Touch({ identifier: id, target, clientX: x, clientY: y + id }));
              event = new TouchEvent('touchmove', { ...options, touches: fingers, targetTouches: fingers, changedTouches: fingers });
            } catch {
              return null;
            }
            return cancelled(event);
          };
          // The browser takes no pinch or double tap from any point between here and the root.
          let none = false;
          for (let element = target; element; element = element.parentElement) {
            if (getComputedStyle(element).touchAction === 'none') none = true;
          }
          return {
            none,
            wheel: cancelled(new WheelEvent('wheel', { ...options, ctrlKey: true, deltaY: -100 })),
            gesture: cancelled(new Event('gesturestart', options)),
            twoFingers: touch(2),
            oneFinger: touch(1),
          };
        }, point);
        const expected = { none: true, wheel: true, gesture: true, twoFingers: true, oneFinger: false };
        if (refused.twoFingers === null) {
          t.diagnostic(`${engine.name}: no touch events here, the fingers' part not checked`);
          Object.assign(expected, { twoFingers: null, oneFinger: null });
        }
        assert.deepEqual(refused, expected, point.name);
      }
    });
  });
});

describe('where the browser zooms all the same', () => {
  // The page's defences set aside, as a browser would that heeds none of them: the fingers'
  // moves kept from the page's listener, the browser's own touch handling on the page.
  const heedless = () => {
    window.addEventListener('touchmove', (event) => event.stopPropagation(), true);
    document.addEventListener('DOMContentLoaded', () => {
      const style = document.createElement('style');
      style.textContent = 'html, body { touch-action: auto !important; }';
      document.head.append(style);
    });
  };

  test('the page follows what is on show: everything in view at its size, a drag lands on its vertex', {
    skip: noPinch || cannot.touch,
  }, async () => {
    const s = screens[0];
    const page = await openPage(browser, { ...opened(s), initScripts: [heedless] });
    try {
      await playScript(page, '2');
      await showPadKeys(page);
      await settle(page);
      const first = await view(page);
      // Two fingers spread below the keys' column zoom the page now.
      const { x, y } = await page.evaluate(() => {
        const r = document.getElementById('digits').getBoundingClientRect();
        return { x: (r.left + r.right) / 2, y: Math.min(innerHeight - 40, r.bottom + 60) };
      });
      await spread(page, x, y, s);
      await page.waitFor(() => visualViewport.scale > 1.5, undefined, { what: 'the browser to zoom' });
      await settle(page);
      const zoomed = await view(page);
      assert.equal(zoomed.inside, true, 'the picture out of view');
      assert.ok(Math.abs(zoomed.share - first.share) < 0.01, `the picture ${zoomed.share} of the view, ${first.share} before`);
      assert.equal(zoomed.layout, first.layout);
      const controls = await page.evaluate(() => {
        const v = visualViewport;
        return Array.from(document.querySelectorAll('#bar button, #history button, #side, .cluster button')).filter((b) => {
          const r = b.getBoundingClientRect();
          return r.left < v.offsetLeft - 0.5 || r.top < v.offsetTop - 0.5 || r.right > v.offsetLeft + v.width + 0.5 ||
            r.bottom > v.offsetTop + v.height + 0.5;
        }).map((b) => b.textContent);
      });
      assert.deepEqual(controls, [], 'controls out of view');
      // The driver's mouse, as the page receives it: client = offset + factor * driver.
      await page.evaluate(() => addEventListener('pointermove', (e) => { window.lastClient = [e.clientX, e.clientY]; }, true));
      const client = async (px, py) => {
        await page.evaluate(() => { window.lastClient = null; });
        await page.pointerMove(px, py);
        return page.waitFor(() => window.lastClient);
      };
      const [c0x, c0y] = await client(10, 10);
      const [c1x, c1y] = await client(110, 110);
      const driverAt = ([cx, cy]) => [10 + (cx - c0x) * 100 / (c1x - c0x), 10 + (cy - c0y) * 100 / (c1y - c0y)];
      // A picture point where it is on show: the page drawn at 1 / scale from the view's corner.
      const { picture } = await status(page);
      const v = await page.evaluate(() => [visualViewport.offsetLeft, visualViewport.offsetTop, visualViewport.scale]);
      const shownAt = ([px, py]) => driverAt([v[0] + (picture.left + px * picture.width / WIDTH) / v[2],
        v[1] + (picture.top + py * picture.height / HEIGHT) / v[2]]);
      const [vx, vy] = vertexOf('2', 'C');
      // 38.6 picture pixels left and 22.2 up: 4 4 4, then 8 8.
      const [fromX, fromY] = shownAt([vx, vy]);
      const [toX, toY] = shownAt([vx - 38.6, vy - 22.2]);
      await page.pointerMove(fromX, fromY);
      await page.pointerDown(fromX, fromY, 'mouse');
      await page.pointerMove(toX, toY, { steps: 6 });
      await page.pointerUp();
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('244488'), 'a drag while zoomed');
    } finally {
      await page.close();
    }
  });
});
