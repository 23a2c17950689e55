// The teacher's tools on the teacher's page, through a real nats-server on loopback with pupils
// simulated in node: 大きく映す (the site's lesson page at the pupil's moment, gone on with by the
// teacher while the pupil's seat stays the pupil's), くらべる (the chosen seats side by side, each
// exact), a kept moment (its link opens at the same picture; its saved PNG in the palette's or the
// paper palette's colours) and the seat plan (the thumbnails as the desks stand, after a reload).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe } from 'node:test';

import { jetstream } from '@nats-io/jetstream';

import { closeClassroom, openClassroom } from './class-fixture.mjs';
import { connectAs, simulatedPupil } from './class-parts.mjs';
import {
  HEIGHT, WIDTH, assertSameFrame, canvasFrame, engine, palette, paletteIndexOf, paperPalette, readIndexedPng, replayFrame,
  replayPaperPng, test, waitIdle,
} from './helpers.mjs';
import { COLUMNS_MOST, ROWS_MOST, SEAT_MOST, checkPlan } from '../class/teacher-plan.js';
import { MOMENT_KEYS_MOST, momentKeyCount } from '../class/teacher-big.js';
import { compareColumns } from '../class/teacher-compare.js';

const BROKER_MS = 30000;

test('a seat plan is taken only within its caps, each desk once', () => {
  const desks = (n, fill = 0) => Array.from({ length: n }, () => fill);
  const cases = [
    [{ rows: 1, columns: 1, desks: [0] }, true, 'one empty desk'],
    [{ rows: ROWS_MOST, columns: COLUMNS_MOST, desks: desks(ROWS_MOST * COLUMNS_MOST) }, true, 'the most rows and columns'],
    [{ rows: ROWS_MOST + 1, columns: 1, desks: desks(ROWS_MOST + 1) }, false, 'a row too many'],
    [{ rows: 1, columns: COLUMNS_MOST + 1, desks: desks(COLUMNS_MOST + 1) }, false, 'a column too many'],
    [{ rows: 0, columns: 1, desks: [] }, false, 'no rows'],
    [{ rows: 1.5, columns: 2, desks: desks(3) }, false, 'half a row'],
    [{ rows: 1, columns: 2, desks: [1] }, false, 'a desk missing'],
    [{ rows: 1, columns: 2, desks: [1, 2, 3] }, false, 'a desk too many'],
    [{ rows: 1, columns: 2, desks: [1, SEAT_MOST] }, true, 'the highest seat'],
    [{ rows: 1, columns: 2, desks: [1, SEAT_MOST + 1] }, false, 'a seat past the highest'],
    [{ rows: 1, columns: 2, desks: [-1, 0] }, false, 'a negative seat'],
    [{ rows: 1, columns: 3, desks: [4, 0, 4] }, false, 'a seat twice'],
    [{ rows: 1, columns: 3, desks: [4, '5', 0] }, false, 'a seat as text'],
    [null, false, 'nothing'],
  ];
  for (const [plan, taken, what] of cases) assert.equal(checkPlan(plan) !== null, taken, what);
  assert.deepEqual(checkPlan({ rows: 1, columns: 2, desks: [7, 0], extra: 1 }), { rows: 1, columns: 2, desks: [7, 0] });
});

// The core's sharp reduction (window/sharp_reduction.*), written again from its rule: device
// pixel i of `size` samples the picture enlarged `scale` times at (i + 0.5) * enlarged / size -
// 0.5 (in 1/256), between its two nearest pixels, and the four are blended bilinearly, rounded
// once in 1/65536. The picture's colours as R, G, B bytes a device pixel.
function sharpReduced(frame, width, height, scale) {
  const taps = (size, frameSize) => Array.from({ length: size }, (_, i) => {
    const enlarged = frameSize * scale;
    const point = Math.floor(((2 * i + 1) * enlarged * 256) / (2 * size)) - 128;
    let first = point >= 0 ? Math.floor(point / 256) : -1, weight = point >= 0 ? point % 256 : 0;
    const clamp = (n) => Math.min(Math.max(n, 0), enlarged - 1);
    const second = clamp(first + 1);
    first = clamp(first);
    if (first === second) weight = 0;
    return [Math.floor(first / scale), Math.floor(second / scale), weight];
  });
  const columns = taps(width, WIDTH), rows = taps(height, HEIGHT);
  const out = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    const [top, bottom, wy] = rows[y];
    for (let x = 0; x < width; x++) {
      const [left, right, wx] = columns[x];
      for (let c = 0; c < 3; c++) {
        const at = (row, column) => palette[frame[row * WIDTH + column]][c];
        const upper = at(top, left) * (256 - wx) + at(top, right) * wx;
        const lower = at(bottom, left) * (256 - wx) + at(bottom, right) * wx;
        out[3 * (y * width + x) + c] = (upper * (256 - wy) + lower * wy + 32768) >> 16;
      }
    }
  }
  return out;
}

test('くらべる puts the chosen seats in the columns that show each largest', () => {
  const picture = { width: WIDTH, height: HEIGHT };
  for (const [count, width, height, columns, what] of [
    [2, 1300, 866, 2, 'two side by side in a wide window'],
    [2, 1024, 734, 1, 'two one above the other on a 4:3 projector'],
    [3, 1024, 734, 2, 'three in two rows and two columns on a 4:3 projector'],
    [3, 1920, 1046, 2, 'three on a full HD screen'],
    [4, 1366, 734, 2, 'four in two rows'],
    [6, 1920, 1046, 3, 'six in two rows of three'],
    [2, 1280, 800 + 2 * 36, 2, 'a tie: side by side, read from left to right'],
    [5, 300, 200, 3, 'a small window still gives a layout'],
  ]) assert.equal(compareColumns(count, width, height, 36, picture), columns, what);
  // The lines between the cells count: two in 1024 x 716 go one above the other with none
  // (scale 0.805 against 0.8 side by side), side by side with 20 px between (0.784 against 0.78).
  assert.equal(compareColumns(2, 1024, 716, 36, picture, 0), 1, 'no gap');
  assert.equal(compareColumns(2, 1024, 716, 36, picture, 20), 2, 'the gap taken off each way');
});

test('the big view counts a moment\'s keys as the lesson does, and opens no more than a link may hold', () => {
  const most = Number(/kMomentKeysMost = (\d+);/.exec(readFileSync(new URL('../../shell/moment.h', import.meta.url), 'utf8'))[1]);
  assert.equal(MOMENT_KEYS_MOST, most, 'the cap is shell/moment.h\'s');
  for (const [script, count] of [['', 0], ['2', 1], ['2{right}{up}x', 4], ['{{}{(}{)}', 3], ['{other}6', 2],
    ['2'.repeat(most), most], [`${'{left}'.repeat(most - 1)}1`, most], ['2'.repeat(most + 1), most + 1]]) {
    assert.equal(momentKeyCount(script), count, script.slice(0, 40));
  }
});

describe('the teacher\'s tools', { skip: engine.name !== 'chromium' && 'the teacher\'s page: run once, with chromium' }, () => {
  let room, theClass, teacherUrl;
  // Two pupils: seat 3 gathering a hexagon's angles (angle dots on its picture, a decided shape
  // to go back to), seat 8 editing a pentagon.
  const scripts = { 3: '4{right}{right}4488211', 8: '3{up}{up}{right}4488' };
  const pupils = {};
  before(async () => {
    room = await openClassroom(1);
    theClass = room.broker.classes[0];
    teacherUrl = `${room.webUrl}class/teacher.html#class=${theClass.code}&key=${theClass.teacherKey}`;
    for (const [seat, script] of Object.entries(scripts)) {
      pupils[seat] = await simulatedPupil(room.broker.servers, theClass.code, Number(seat));
      pupils[seat].type(script);
      await pupils[seat].sync();
    }
  });
  after(async () => {
    for (const pupil of Object.values(pupils)) await pupil.close();
    await closeClassroom(room);
  });

  // Waits until the teacher has drawn each seat's script as the pupils have it.
  async function waitShown(teacher, what) {
    const want = Object.fromEntries(Object.entries(pupils).map(([seat, p]) => [seat, p.script]));
    await teacher.waitFor((w) => {
      const g = window.gaikaku;
      return g?.caughtUp && Object.entries(w).every(([seat, keys]) => g.seats[seat] === keys && g.shown[seat]?.length === keys.length);
    }, want, { timeout: BROKER_MS, what: `the teacher to show every seat (${what})` });
  }
  async function keysStored() {
    const connection = await connectAs(room.broker.servers, theClass.code, theClass.teacherKey);
    try {
      return (await (await jetstream(connection).streams.get('KEYS')).info()).state.messages;
    } finally {
      await connection.close();
    }
  }

  // The lesson's page in the big view: waits until it waits for a key with its controls shown
  // (they join the page a moment after its first picture), and its picture.
  const bigIdle = (teacher) => teacher.waitFor(() => {
    const frame = document.getElementById('big-frame'), s = frame?.contentWindow?.gaikaku;
    return s && s.starts > 0 && !s.ended && s.waiting && s.queued === 0 && !frame.contentDocument.body.classList.contains('starting');
  }, undefined, { timeout: BROKER_MS, what: 'the big view\'s lesson to wait for a key' });
  async function bigFrame(teacher) {
    const { width, height, base64 } = await teacher.evaluate(() => {
      const canvas = document.getElementById('big-frame').contentDocument.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let i = 0; i < pixels.length; i += 0x8000) binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
      return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
    });
    assert.deepEqual([width, height], [WIDTH, HEIGHT]);
    const rgba = Buffer.from(base64, 'base64');
    return Uint8Array.from({ length: WIDTH * HEIGHT }, (_, i) => paletteIndexOf(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]));
  }
  // A real mouse press on a button of the big view's lesson page.
  async function pressInBig(teacher, id) {
    const at = await teacher.evaluate((name) => {
      const frame = document.getElementById('big-frame'), outer = frame.getBoundingClientRect();
      const inner = frame.contentDocument.getElementById(name).getBoundingClientRect();
      return { x: outer.left + inner.left + inner.width / 2, y: outer.top + inner.top + inner.height / 2 };
    }, id);
    await teacher.pointerPress(at.x, at.y, 'mouse');
  }

  test('大きく映す: the pupil\'s moment as a lesson the teacher goes on with; the pupil\'s seat stays the pupil\'s', async () => {
    const teacher = await room.teacherBrowser.open(teacherUrl, { width: 1300, height: 900 });
    try {
      await waitShown(teacher, 'at the start');
      const stored = await keysStored();
      await teacher.click('figure[data-seat="3"] [data-tool="big"]');
      assert.equal(await teacher.evaluate(() => window.gaikaku.view), 'big');
      assert.equal(await teacher.evaluate(() => document.getElementById('big-seat').textContent), '出席番号 3');
      await bigIdle(teacher);
      assertSameFrame(await bigFrame(teacher), replayFrame(scripts[3]), 'the big view');

      // The teacher goes back to the decided shape, steps back and forward again on the lesson
      // page's own buttons, and types on (a key in the frame, which has the focus): each step
      // changes the picture.
      const steps = [['to-shape', '{shape}'], ['back', '{back}'], ['back', '{back}'], ['forward', '{forward}'], ['Digit6', '6']];
      let done = '', before = replayFrame(scripts[3]);
      for (const [button, step] of steps) {
        if (button.startsWith('Digit')) await teacher.press(button);
        else await pressInBig(teacher, button);
        done += step;
        await bigIdle(teacher);
        const expected = replayFrame(scripts[3] + done);
        assert.ok(expected.some((p, i) => p !== before[i]), `${done} changes the picture`);
        assertSameFrame(await bigFrame(teacher), expected, `the big view after ${done}`);
        before = expected;
      }
      // The pupil's seat is as the pupil has it, and goes on with the pupil meanwhile.
      assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="3"] canvas'), replayFrame(scripts[3]), 'seat 3 under the big view');
      // The page opened so is no pupil: it loaded no class script and the stream got nothing.
      const inFrame = await teacher.evaluate(() => {
        const w = document.getElementById('big-frame').contentWindow;
        return { joined: w.gaikakuClass !== undefined, loads: w.__testRecord.loads.filter((u) => /class|\bws:/.test(u)) };
      });
      assert.deepEqual(inFrame, { joined: false, loads: [] }, 'the big view\'s page in no class');
      assert.equal(await keysStored(), stored, 'no keys stored from the big view');
      pupils[3].type('{left}');
      await pupils[3].sync();
      await waitShown(teacher, 'seat 3 going on under the big view');
      assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="3"] canvas'), replayFrame(pupils[3].script), 'seat 3 gone on');
      assertSameFrame(await bigFrame(teacher), replayFrame(scripts[3] + done), 'the big view, untouched by the pupil');

      // The framed page installed the site's service worker, whose scope holds the teacher's
      // page too: the teacher's page still opens as itself.
      await teacher.waitFor(() => document.getElementById('big-frame').contentWindow.navigator.serviceWorker.ready.then(() => true),
        undefined, { timeout: BROKER_MS, what: 'the site\'s service worker to be ready' });
      await teacher.click('#big-back');
      assert.deepEqual(await teacher.evaluate(() => [window.gaikaku.view, !!document.getElementById('big-frame')]), ['grid', false]);
      await teacher.goto('about:blank');
      await teacher.goto(teacherUrl);
      await waitShown(teacher, 'after a reload under the site\'s service worker');
      assert.equal(await teacher.evaluate(() => window.gaikaku.view), 'grid', 'the teacher\'s page after a reload');
    } finally {
      await teacher.close();
    }
  });

  test('くらべる: the chosen seats side by side, each exact, live', async () => {
    const teacher = await room.teacherBrowser.open(teacherUrl, { width: 1300, height: 900 });
    try {
      await waitShown(teacher, 'before comparing');
      assert.equal(await teacher.evaluate(() => document.getElementById('compare-open').disabled), true, 'one seat is no comparison');
      for (const seat of [8, 3]) await teacher.click(`figure[data-seat="${seat}"] [data-tool="choose"]`);
      await teacher.click('#compare-open');
      // Each seat's picture as drawn, device pixel for device pixel: at a whole fit its picture
      // pixel's palette colour, at a sharp one the core's reduction of the replay's picture.
      const check = async (what, fit) => {
        const want = Object.fromEntries(Object.entries(pupils).map(([seat, p]) => [seat, p.script.length]));
        await teacher.waitFor(([w, kind]) => Object.entries(w).every(([seat, n]) => window.gaikaku.compare?.lengths[seat] === n
          && window.gaikaku.compare.fits[seat].kind === kind), [want, fit.kind],
        { timeout: BROKER_MS, what: `the comparison to show every seat (${what})` });
        const { seats, fits } = await teacher.evaluate(() => window.gaikaku.compare);
        assert.deepEqual(seats, [3, 8]);
        const captions = await teacher.evaluate(() => [...document.querySelectorAll('#compare-seats figcaption')].map((c) => c.textContent));
        assert.deepEqual(captions, ['出席番号 3', '出席番号 8']);
        for (const [index, seat] of seats.entries()) {
          assert.deepEqual(fits[seat], fit, `${what}: seat ${seat}'s fit`);
          const { width, height, rgba } = await teacher.canvasPixels(`#compare-seats figure:nth-child(${index + 1}) canvas`);
          assert.deepEqual([width, height], [fit.width, fit.height]);
          const frame = replayFrame(pupils[seat].script);
          const expected = fit.kind === 0 ? null : sharpReduced(frame, width, height, fit.scale);
          let wrong = 0;
          for (let y = 0; y < height; y++) {
            for (let x = 0; x < width; x++) {
              const p = y * width + x;
              const colour = expected ? expected.subarray(3 * p, 3 * p + 3)
                : palette[frame[Math.floor(y / fit.scale) * WIDTH + Math.floor(x / fit.scale)]];
              if (rgba[4 * p] !== colour[0] || rgba[4 * p + 1] !== colour[1] || rgba[4 * p + 2] !== colour[2]) wrong++;
            }
          }
          assert.equal(wrong, 0, `${what}: ${wrong} device pixels of seat ${seat} differ from the replay tool's picture`);
        }
      };
      // Half of 1300 px wide, less the 6 px line between: the whole picture once (the 90 %
      // rule); half of 1800, sharp.
      const whole = { width: WIDTH, height: HEIGHT, kind: 0, scale: 1 };
      await check('opened', whole);
      pupils[8].type('6');
      await pupils[8].sync();
      await check('after seat 8 went on', whole);
      await teacher.resizeViewport(1800, 900);
      await check('in a wider window', { width: 897, height: 561, kind: 1, scale: 2 });
      // In a tall window the two are larger one above the other than side by side.
      await teacher.resizeViewport(900, 1000);
      await teacher.waitFor(() => window.gaikaku.compare.columns === 1, undefined,
        { timeout: BROKER_MS, what: 'the comparison in one column in a tall window' });
      const tall = await teacher.evaluate(() => window.gaikaku.compare.fits);
      assert.ok(Object.values(tall).every((f) => f.width > 450), `each more than half the width: ${JSON.stringify(tall)}`);
      const cells = await teacher.evaluate(() => [...document.querySelectorAll('#compare-seats figure')].map((f) => {
        const r = f.getBoundingClientRect();
        return [Math.round(r.left), Math.round(r.top)];
      }));
      assert.equal(cells[0][0], cells[1][0], 'one column');
      assert.ok(cells[1][1] > cells[0][1], 'seat 8 under seat 3');
      await teacher.click('#compare-back');
      assert.equal(await teacher.evaluate(() => window.gaikaku.view), 'grid');
    } finally {
      await teacher.close();
    }
  });

  test('a kept moment: its link opens at the same picture; its picture saved in the screen\'s and the paper colours', async () => {
    const teacher = await room.teacherBrowser.open(teacherUrl, { width: 1300, height: 900 });
    let opened = null;
    try {
      await waitShown(teacher, 'before keeping');
      const script = pupils[3].script;
      await teacher.click('figure[data-seat="3"] [data-tool="link"]');
      const { seat, link } = await teacher.evaluate(() => window.gaikaku.kept);
      assert.equal(seat, 3);
      assert.ok(link.startsWith(`${room.webUrl}#keys=`), link);
      assert.equal(await teacher.evaluate(() => document.getElementById('keep-link').value), link, 'the link shown');
      opened = await room.pupilBrowser.open(link, { width: 1024, height: 768 });
      await waitIdle(opened);
      assertSameFrame(await canvasFrame(opened), replayFrame(script), 'the kept link opened');
      assert.equal(await opened.evaluate(() => window.gaikakuClass === undefined), true, 'the kept link joins no class');

      await teacher.click('#keep-close');
      for (const tool of ['picture', 'paper']) await teacher.click(`figure[data-seat="3"] [data-tool="${tool}"]`);
      await teacher.waitFor(() => window.gaikaku.keptPictures === 2, undefined, { what: 'the two pictures to be saved' });
      const files = await teacher.downloads();
      assert.equal(files.length, 2);
      const frame = replayFrame(script), paper = readIndexedPng(replayPaperPng(script)).pixels;
      for (const [file, colours, pixels, named] of [[files[0], palette, frame, /^gaikaku-出席番号3-\d{4}-\d{2}-\d{2}-\d{6}\.png$/],
        [files[1], paperPalette, paper, /^gaikaku-出席番号3-\d{4}-\d{2}-\d{2}-\d{6}-白地\.png$/]]) {
        assert.match(file.name, named);
        assert.equal(file.type, 'image/png');
        const png = readIndexedPng(file.bytes);
        assert.deepEqual([png.width, png.height], [2 * WIDTH, 2 * HEIGHT]);
        assert.deepEqual(png.colours, colours, `${file.name}: the colour table`);
        let wrong = 0;
        for (let i = 0; i < png.pixels.length; i++) {
          if (png.pixels[i] !== pixels[(Math.floor(i / png.width) >> 1) * WIDTH + ((i % png.width) >> 1)]) wrong++;
        }
        assert.equal(wrong, 0, `${file.name}: ${wrong} pixels differ from the replay tool's picture`);
      }
      assert.ok(paper.some((p, i) => p !== frame[i]), 'the paper picture has its dots\' shapes');
    } finally {
      await opened?.close();
      await teacher.close();
    }
  });

  test('the seat plan places the thumbnails as the desks stand, and is kept over a reload', async () => {
    const teacher = await room.teacherBrowser.open(teacherUrl, { width: 1300, height: 900 });
    try {
      await waitShown(teacher, 'before the plan');
      const places = () => teacher.evaluate(() => Object.fromEntries([3, 8].map((seat) => {
        const r = document.querySelector(`figure[data-seat="${seat}"]`).getBoundingClientRect();
        return [seat, [Math.round(r.left), Math.round(r.top)]];
      })));
      const before = await places();
      assert.ok(before[3][1] === before[8][1] && before[3][0] < before[8][0], `seat order without a plan: ${JSON.stringify(before)}`);

      // Two rows of three desks: seat 8 at the front on the left, seat 3 behind in the middle.
      await teacher.click('#plan-open');
      await teacher.evaluate(() => {
        const set = (field, value) => {
          field.value = value;
          field.dispatchEvent(new Event('input'));
        };
        set(document.getElementById('plan-rows'), '2');
        set(document.getElementById('plan-columns'), '3');
        const desks = [...document.querySelectorAll('#plan-desks input')];
        ['8', '', '', '', '3', ''].forEach((value, i) => set(desks[i], value));
      });
      await teacher.click('#plan-save');
      const plan = { rows: 2, columns: 3, desks: [8, 0, 0, 0, 3, 0] };
      const placed = async (what) => {
        assert.deepEqual(await teacher.evaluate(() => window.gaikaku.plan), plan, what);
        const at = await places();
        const desks = await teacher.evaluate(() => [...document.querySelectorAll('#seats .desk')].map((d) => {
          const r = d.getBoundingClientRect();
          return [Math.round(r.left), Math.round(r.top)];
        }));
        assert.equal(desks.length, 4, `${what}: the empty desks`);
        // Seat 8 where the first row's first desk is, seat 3 in the second row under the empty second desk.
        assert.ok(at[8][1] < at[3][1] && at[8][0] < at[3][0], `${what}: ${JSON.stringify(at)}`);
        assert.deepEqual(at[3][0], desks[0][0], `${what}: seat 3 under the front row's second desk`);
        assert.deepEqual(at[8][1], desks[0][1], `${what}: seat 8 in the front row`);
      };
      await placed('the plan');
      await teacher.goto('about:blank');
      await teacher.goto(teacherUrl);
      await waitShown(teacher, 'after the reload');
      await placed('after a reload');
      await teacher.click('#plan-open');
      await teacher.click('#plan-clear');
      assert.equal(await teacher.evaluate(() => window.gaikaku.plan), null);
      assert.deepEqual(await places(), before, 'seat order again without the plan');
    } finally {
      await teacher.close();
    }
  });
});
