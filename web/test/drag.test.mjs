// Dragging a vertex on the page's picture in the engine GAIKAKU_ENGINE names, by mouse and by
// touch (where the engine has it): the very pictures the replay tool draws for the equivalent
// move keys; nothing away from the vertices or outside shape editing; a grab cursor over a vertex.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import { assertSameFrame, canvasFrame, launchBrowser, playScript, replayFrame, replayState, test, vertexOf } from './helpers.mjs';
import { cannot, drag, settle, status, toPage, withPageAt } from './operations.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The move keys that take a vertex `steps` steps along x and y: the cursor keys for the slot
// the arrows move, 6 4 8 2 for the other one.
function moveKeys(arrows, [dx, dy]) {
  const [right, left, up, down] = arrows ? ['{right}', '{left}', '{up}', '{down}'] : ['6', '4', '8', '2'];
  return (dx > 0 ? right : left).repeat(Math.abs(dx)) + (dy > 0 ? down : up).repeat(Math.abs(dy));
}

// The two lessons with two movable vertices: the menu key, the slot the arrows move and the
// slot 6 4 8 2 move.
const lessons = [
  { name: 'quadrilateral', key: '2', arrowSlot: 'A', digitSlot: 'C' },
  { name: 'hexagon', key: '4', arrowSlot: 'A', digitSlot: 'D' },
];
// Pointer travel in picture pixels, chosen away from whole steps of 10: 4 right and 3 down,
// 3 left and 2 up.
const travels = { arrows: [47.3, 31.4], digits: [-38.6, -22.2] };
const steps = ([x, y]) => [Math.trunc(x / 10), Math.trunc(y / 10)];
const vias = ['mouse', 'touch'];
const noVia = (via) => via === 'touch' && cannot.touch;

describe('a drag on a vertex is the move keys that take it there', () => {
  for (const lesson of lessons) {
    for (const which of ['arrows', 'digits']) {
      for (const via of vias) {
        for (const speed of ['slow', 'fast']) {
          test(`${lesson.name}, the ${which}' vertex, by ${via}, ${speed}`, { skip: noVia(via) }, async () => {
            await withPageAt(browser, { width: 1280, height: 900, touch: via === 'touch' }, async (page) => {
              await playScript(page, lesson.key);
              const slot = which === 'arrows' ? lesson.arrowSlot : lesson.digitSlot;
              const [vx, vy] = vertexOf(lesson.key, slot);
              const [tx, ty] = travels[which];
              const at = await toPage(page);
              // A slow drag passes through a dozen points on the way, a fast one jumps.
              await drag(page, via, at([vx + 3, vy - 2]), at([vx + 3 + tx, vy - 2 + ty]), speed === 'slow' ? 12 : 1);
              await settle(page);
              const script = lesson.key + moveKeys(which === 'arrows', steps(travels[which]));
              assertSameFrame(await canvasFrame(page), replayFrame(script), script);
            });
          });
        }
      }
    }
  }

  for (const via of vias) {
    test(`at a sharp scale and two device pixels per CSS px, by ${via}`, { skip: noVia(via) }, async () => {
      await withPageAt(browser, { width: 1024, height: 768, scale: 2, touch: via === 'touch' }, async (page) => {
        await playScript(page, '2');
        assert.equal((await status(page)).kind, 'sharp');
        const at = await toPage(page);
        const [vx, vy] = vertexOf('2', 'C');
        await drag(page, via, at([vx, vy]), at([vx + 64.5, vy - 31]), 8);
        await settle(page);
        assertSameFrame(await canvasFrame(page), replayFrame('2666666888'), 'C 6 right, 3 up');
      });
    });
  }

  for (const via of vias) {
    test(`a drag by ${via} that goes off the picture stops its vertex at the edge`, { skip: noVia(via) }, async () => {
      await withPageAt(browser, { width: 1280, height: 900, touch: via === 'touch' }, async (page) => {
        await playScript(page, '2');
        const { picture } = await status(page);
        const at = await toPage(page);
        const [vx, vy] = vertexOf('2', 'C');
        const [x0, y0] = at([vx, vy]);
        // Down past the picture's bottom edge and let go there.
        const y1 = picture.top + picture.height + 20;
        const down = Math.trunc((y1 - y0) * 640 / picture.width / 10);
        assert.ok(vy + 10 * down > 400, 'the pointer ends below the picture');
        await drag(page, via, [x0, y0], [x0, y1], 10);
        await settle(page);
        // C stops at the last step inside the picture, where the replay tool's drag stops it.
        const inside = Math.floor((400 - 1 - vy) / 10);
        assert.ok(inside < down);
        const script = '2' + '2'.repeat(inside);
        assert.match(replayState(script), new RegExp(`^CY ${vy + 10 * inside}$`, 'm'));
        assertSameFrame(await canvasFrame(page), replayFrame(script), `C at the edge by ${via}`);
        const pointer = `{press ${vx},${vy}}{move ${vx},${vy + 60}}{release ${vx},${vy + 60}}`;
        assertSameFrame(await canvasFrame(page), replayFrame('2' + pointer), `C as the replay tool drags it by ${via}`);
      });
    });
  }

  test('a drag let go half-way keeps the steps made; a second drag goes on from there', async () => {
    await withPageAt(browser, { width: 1280, height: 900 }, async (page) => {
      await playScript(page, '4');
      const at = await toPage(page);
      const [ax, ay] = vertexOf('4', 'A');
      await page.pointerDown(...at([ax, ay]), 'mouse');
      await page.pointerMove(...at([ax + 25, ay]), { steps: 5 });
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('4{right}{right}'), 'while held');
      await page.pointerMove(...at([ax + 25, ay + 41]), { steps: 5 });
      await page.pointerUp();
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('4{right}{right}{down}{down}{down}{down}'), 'let go');
      await drag(page, 'mouse', at([ax + 20, ay + 40]), at([ax - 1, ay + 40]), 4);
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('4{right}{right}{down}{down}{down}{down}{left}{left}'), 'second drag');
    });
  });
});

describe('elsewhere and at other times a drag does nothing', () => {
  for (const via of vias) {
    test(`a drag by ${via} that starts away from the vertices changes nothing`, { skip: noVia(via) }, async () => {
      await withPageAt(browser, { width: 1280, height: 900, touch: via === 'touch' }, async (page) => {
        await playScript(page, '2');
        const at = await toPage(page);
        const frames = (await status(page)).frames;
        // 40 picture pixels (80 CSS px) from A, far from C and from both letters.
        const [ax, ay] = vertexOf('2', 'A');
        await drag(page, via, at([ax + 40, ay + 5]), at([ax + 140, ay + 105]), 10);
        await drag(page, via, at([450, 200]), at([520, 260]), 1);
        await settle(page);
        assert.equal((await status(page)).frames, frames, 'no key reached the lesson');
        assertSameFrame(await canvasFrame(page), replayFrame('2'), 'picture unchanged');
      });
    });
  }

  for (const via of vias) {
    test(`a drag by ${via} while the angles are gathered or at the menu changes nothing`, { skip: noVia(via) }, async () => {
      await withPageAt(browser, { width: 1280, height: 900, touch: via === 'touch' }, async (page) => {
        const at = await toPage(page);
        // The menu.
        await drag(page, via, at([300, 50]), at([400, 150]), 5);
        await settle(page);
        assertSameFrame(await canvasFrame(page), replayFrame(''), 'menu');
        // Gathering: the vertices stand where shape editing left them.
        await playScript(page, '21');
        const frames = (await status(page)).frames;
        for (const slot of ['A', 'C']) {
          const v = vertexOf('21', slot);
          await drag(page, via, at(v), at([v[0] + 50, v[1] - 30]), 5);
        }
        await settle(page);
        assert.equal((await status(page)).frames, frames, 'no key reached the lesson');
        assertSameFrame(await canvasFrame(page), replayFrame('21'), 'gathering');
      });
    });
  }

  test('a second finger while one drags is ignored', { skip: cannot.touch }, async () => {
    await withPageAt(browser, { width: 1280, height: 900, touch: true }, async (page) => {
      await playScript(page, '2');
      const at = await toPage(page);
      const a = vertexOf('2', 'A');
      const c = vertexOf('2', 'C');
      await page.touches([at(a)]);
      await page.touches([at(a), at(c)]);
      await page.touches([at([a[0] + 31, a[1]]), at([c[0] - 45, c[1]])]);
      await page.touches([]);
      await settle(page);
      assertSameFrame(await canvasFrame(page), replayFrame('2{right}{right}{right}'), 'only the first finger drags');
    });
  });
});

describe('the cursor', () => {
  test('a mouse over a movable vertex shows a grab cursor, grabbing while it drags', async () => {
    await withPageAt(browser, { width: 1280, height: 900 }, async (page) => {
      const cursor = () => page.evaluate(() => getComputedStyle(document.getElementById('view').hidden
        ? document.getElementById('screen') : document.getElementById('view')).cursor);
      const at = await toPage(page);
      await playScript(page, '2');
      const a = vertexOf('2', 'A');
      await page.pointerMove(...at([a[0] + 6, a[1] + 5]));
      await settle(page);
      assert.equal(await cursor(), 'grab', 'over A');
      await page.pointerMove(...at([450, 200]));
      await settle(page);
      assert.equal(await cursor(), 'auto', 'away from the vertices');
      const c = vertexOf('2', 'C');
      await page.pointerDown(...at(c), 'mouse');
      await page.pointerMove(...at([c[0] + 12, c[1]]));
      await settle(page);
      assert.equal(await cursor(), 'grabbing', 'while dragging C');
      await page.pointerUp();
      await settle(page);
      assert.equal(await cursor(), 'grab', 'C came along with the pointer');
      // Once editing ends, the same place is nothing to grab.
      await page.press('Digit1');
      await settle(page);
      assert.equal(await cursor(), 'auto', 'gathering');
    });
  });
});
