// The teacher's 全員を止める / つづける through a real nats-server on loopback: a stopped pupil
// page says so over its picture and takes none of the lesson's keys, pointers or history steps
// (its own log and picture say so), a page joining while stopped is stopped too, the teacher's
// page reloaded keeps it so, and after
// つづける the teacher draws exactly the pupil's keys; a pupil may not stop the class, and a stop
// the teacher no longer repeats lapses at its hold (the page's own record of when).
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';

import { BROKER_MS, assertSeats, closeClassroom, openClassroom } from './class-fixture.mjs';
import { connectAs } from './class-parts.mjs';
import { launchSite } from './drivers/index.mjs';
import { toPage } from './operations.mjs';
import {
  assertSameFrame, canvasFrame, engine, padKey, replayFrame, showPadKeys, test, vertexOf, waitIdle,
} from './helpers.mjs';
import { STOP_TEXT } from '../class/pupil-stop.js';
import {
  MAX_STOP_HOLD_MS, MIN_STOP_HOLD_MS, readTeacher, teacherMessage, teacherSubject,
} from '../class/wire.js';

// The page's log without what the window itself says (its size, the mouse's moves and leaving)
// and the groups' brackets: the keys it took.
const keysOf = (log) => log.replace(/\{(size|move) [^}]*\}|\{leave\}/g, '').replace(/[()]/g, '');

describe('stopping the class', () => {
  // The late pupil's page in a browser of its own: two pages of one profile would be one pupil,
  // and WebKit's driver holds one page a browser.
  let room, lateBrowser;
  before(async () => {
    room = await openClassroom(2);
    lateBrowser = await launchSite();
  });
  after(async () => {
    await lateBrowser?.close();
    await closeClassroom(room);
  });

  const teacherUrl = ({ code, teacherKey }) => `${room.webUrl}class/teacher.html#class=${code}&key=${teacherKey}`;
  const pupilUrl = ({ code }, seat) => `${room.webUrl}#class=${code}&seat=${seat}`;

  // Joined, and the broker has its subscription to the teacher's words (a word sent before that
  // reaches no one: the teacher's page says a stop again every 2 s, a test's teacher once).
  const joined = (page, what) => page.waitFor(() => window.gaikakuClass?.state === 'online' && window.gaikakuClass.listening,
    undefined, { timeout: BROKER_MS, what: `${what} to join` });
  // The page's log once all of it is stored and the program waits for a key.
  const stored = (page, what) => page.waitFor(() => {
    const c = window.gaikakuClass, log = window.gaikaku.log;
    return c.sent === log && window.gaikaku.waiting && window.gaikaku.queued === 0 ? log : null;
  }, undefined, { timeout: BROKER_MS, what: `${what} to have its keys stored` });
  // Waits for the pupil's record to say `stopped`; then what its notice shows.
  async function stopState(page, stopped, what) {
    await page.waitFor((want) => window.gaikakuClass?.stopped === want, stopped,
      { timeout: BROKER_MS, what: `${what} to be ${stopped ? 'stopped' : 'going on'}` }).catch(async (error) => {
      error.message += `; the pupil's record: ${JSON.stringify(await page.evaluate(() => window.gaikakuClass))}`;
      throw error;
    });
    return page.evaluate(() => {
      const notice = document.getElementById('class-stop'), stage = document.getElementById('stage');
      const n = notice.getBoundingClientRect(), s = stage.getBoundingClientRect();
      return {
        shown: getComputedStyle(notice).display !== 'none' && n.width > 0, text: notice.textContent,
        covers: Math.abs(n.left - s.left) < 1 && Math.abs(n.top - s.top) < 1 && Math.abs(n.width - s.width) < 1 &&
          Math.abs(n.height - s.height) < 1,
        fontPx: parseFloat(getComputedStyle(notice).fontSize), stageWidth: s.width,
        restartRefused: document.getElementById('restart').disabled,
      };
    });
  }
  // Counts the events that reach the page (in its capturing phase, before its own handlers).
  const countEvents = (page) => page.evaluate(() => {
    window.stopTestSeen = { keydown: 0, pointerdown: 0, pointerup: 0 };
    for (const type of Object.keys(window.stopTestSeen)) {
      window.addEventListener(type, () => { window.stopTestSeen[type] += 1; }, true);
    }
  });
  const seen = (page, want, what) => page.waitFor((w) => Object.entries(w).every(([type, count]) => window.stopTestSeen[type] >= count)
    ? window.stopTestSeen : null, want, { timeout: BROKER_MS, what: `${what}: the events to reach the page` });

  test('全員を止める stops every pupil page, one joining too; つづける lets them go on, losing nothing', async () => {
    const [theClass] = room.broker.classes;
    const teacher = await room.teacherBrowser.open(teacherUrl(theClass), { width: 1024, height: 768 });
    const first = await room.pupilBrowser.open(pupilUrl(theClass, 1), { width: 1024, height: 768 });
    let late = null;
    try {
      await joined(first, 'the first pupil page');
      await teacher.waitFor(() => window.gaikaku?.stop && document.querySelector('#class-stop button')?.textContent === '全員を止める',
        undefined, { timeout: BROKER_MS, what: 'the teacher\'s stop button' });
      await waitIdle(first);
      await showPadKeys(first);
      for (const code of ['Digit2', 'ArrowRight', 'ArrowDown']) {
        await first.press(code);
        await waitIdle(first);
      }

      await teacher.click('#class-stop button');
      const said = await teacher.waitFor(() => window.gaikaku.stop.stopped && document.querySelector('#class-stop button').textContent === 'つづける'
        ? window.gaikaku.stop : null, undefined, { timeout: BROKER_MS, what: 'the teacher\'s page to say it stopped the class' });
      assert.ok(said.said >= 1, 'the teacher said it');
      const notice = await stopState(first, true, 'the first pupil page');
      assert.equal(notice.text, STOP_TEXT);
      assert.ok(notice.shown && notice.covers && notice.restartRefused, `the notice over the picture: ${JSON.stringify(notice)}`);
      assert.ok(notice.fontPx >= notice.stageWidth * 0.8 / STOP_TEXT.length,
        `the notice's type across the picture: ${notice.fontPx} px on ${notice.stageWidth} px`);
      // What was typed before the stop is still sent; the picture and the log stay as they were.
      const before = await stored(first, 'the first pupil page, stopped');
      assert.equal(keysOf(before), '2{right}{down}', `the keys before the stop: ${before}`);
      const frame = await canvasFrame(first);

      // Keys, an on-screen key, a drag on the picture and the history's buttons: none taken.
      await countEvents(first);
      for (const code of ['ArrowLeft', 'Digit6', 'Enter']) await first.press(code);
      await first.click(await padKey(first, '4'));
      const { x, y } = await first.centre('#stage');
      await first.pointerDown(x, y);
      await first.pointerMove(x + 60, y + 40, { steps: 4 });
      await first.pointerUp();
      for (const id of ['back', 'forward', 'to-shape']) await first.click(`#${id}`);
      await seen(first, { keydown: 3, pointerdown: 5, pointerup: 5 }, 'stopped');
      await waitIdle(first);
      assert.equal(keysOf(await first.evaluate(() => window.gaikaku.log)), keysOf(before), 'the log while stopped');
      assertSameFrame(await canvasFrame(first), frame, 'the picture while stopped');
      assert.equal(await first.evaluate(() => window.gaikakuClass.stopped), true);

      // A page joining while stopped is stopped at once (the teacher answers its presence).
      late = await lateBrowser.open(pupilUrl(theClass, 2), { width: 1024, height: 768 });
      await joined(late, 'the late pupil page');
      const lateNotice = await stopState(late, true, 'the late pupil page');
      assert.ok(lateNotice.shown && lateNotice.text === STOP_TEXT, `the late page's notice: ${JSON.stringify(lateNotice)}`);
      await waitIdle(late);
      await countEvents(late);
      await late.press('Digit3');
      await seen(late, { keydown: 1 }, 'the late page, stopped');
      await waitIdle(late);
      assert.equal(keysOf(await late.evaluate(() => window.gaikaku.log)), '', 'the late page\'s log while stopped');

      // The teacher's page reloaded keeps the class stopped: its pupils never went on.
      const stoppedAt = await first.evaluate(() => window.gaikakuClass.stoppedAt);
      await teacher.goto('about:blank');
      await teacher.goto(teacherUrl(theClass));
      const again = await teacher.waitFor(() => window.gaikaku?.stop?.stopped && window.gaikaku.stop.said >= 1 &&
        document.querySelector('#class-stop button')?.textContent === 'つづける' ? window.gaikaku.stop : null, undefined,
      { timeout: BROKER_MS, what: 'the reloaded teacher\'s page to keep the class stopped' });
      // A word heard after the new page's first (the old page's last went out before the reload).
      await first.waitFor((at) => window.gaikakuClass.stopHeard > at, again.saidAt, { timeout: BROKER_MS,
        what: 'the first pupil page to hear the reloaded teacher' });
      assert.deepEqual(await first.evaluate(() => [window.gaikakuClass.stopped, window.gaikakuClass.stoppedAt, window.gaikakuClass.wentOn]),
        [true, stoppedAt, null], 'the first pupil page across the teacher\'s reload');

      await teacher.click('#class-stop button');
      await teacher.waitFor(() => !window.gaikaku.stop.stopped && document.querySelector('#class-stop button').textContent === '全員を止める',
        undefined, { timeout: BROKER_MS, what: 'the teacher\'s page to let the class go on' });
      for (const [page, what] of [[first, 'the first pupil page'], [late, 'the late pupil page']]) {
        const going = await stopState(page, false, what);
        assert.deepEqual([going.shown, going.restartRefused], [false, false], `${what}: the notice gone, "start again" back`);
        assert.equal((await page.evaluate(() => window.gaikakuClass.wentOn))?.by, 'teacher', `${what}: went on at the teacher's word`);
      }
      for (const code of ['ArrowLeft', 'ArrowUp']) {
        await first.press(code);
        await waitIdle(first);
      }
      await late.press('Digit3');
      await waitIdle(late);
      const firstScript = await stored(first, 'the first pupil page'), lateScript = await stored(late, 'the late pupil page');
      assert.equal(keysOf(firstScript), '2{right}{down}{left}{up}', `the first page's keys: ${firstScript}`);
      assert.ok(firstScript.startsWith(before), 'the log before the stop is kept as it was');
      assert.equal(keysOf(lateScript), '3', `the late page's keys: ${lateScript}`);
      await assertSeats(teacher, { 1: firstScript, 2: lateScript }, 'after つづける');
      assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="1"] canvas'), await canvasFrame(first),
        'the first pupil page\'s own picture');
    } finally {
      await late?.close();
      await first.close();
      await teacher.close();
    }
  });

  // A pupil dragging a vertex when the class stops: the drag ends there, where its vertex is.
  // Its release, while stopped, is no lesson input; after つづける the mouse only hovers.
  test('a drag held when the class stops ends there; after つづける the mouse does not drag', async () => {
    const [theClass] = room.broker.classes;
    const teacher = await room.teacherBrowser.open(teacherUrl(theClass), { width: 1024, height: 768 });
    const pupil = await room.pupilBrowser.open(pupilUrl(theClass, 3), { width: 1280, height: 900 });
    try {
      await joined(pupil, 'the pupil page');
      await teacher.waitFor(() => document.querySelector('#class-stop button')?.textContent === '全員を止める',
        undefined, { timeout: BROKER_MS, what: 'the teacher\'s stop button' });
      await waitIdle(pupil);
      await pupil.press('Digit2');
      await waitIdle(pupil);
      // Vertex A of the quadrilateral, and points picture pixels away from it, on the page.
      const at = await toPage(pupil);
      const [vx, vy] = vertexOf('2', 'A');
      await pupil.pointerDown(...at([vx, vy]), 'mouse');
      await pupil.pointerMove(...at([vx + 30, vy]), { steps: 3 });
      await waitIdle(pupil);
      const dragged = keysOf(await pupil.evaluate(() => window.gaikaku.log));
      assert.ok(dragged.includes('{press'), `the drag reached the page: ${dragged}`);

      await teacher.click('#class-stop button');
      await stopState(pupil, true, 'the pupil page');
      await pupil.pointerMove(...at([vx + 60, vy]), { steps: 3 });
      await pupil.pointerUp();
      await waitIdle(pupil);
      await teacher.click('#class-stop button');
      await stopState(pupil, false, 'the pupil page');
      const stoppedLog = await pupil.evaluate(() => window.gaikaku.log);
      const frame = await canvasFrame(pupil);

      // The mouse moves over the picture with no button held: nothing moves.
      await pupil.pointerMove(...at([vx + 60, vy + 40]), { steps: 4 });
      await pupil.pointerMove(...at([vx - 40, vy + 80]), { steps: 4 });
      await waitIdle(pupil);
      const log = await pupil.evaluate(() => window.gaikaku.log);
      assert.equal(keysOf(log), keysOf(stoppedLog), `no move of a vertex after つづける: ${log}`);
      assertSameFrame(await canvasFrame(pupil), frame, 'the picture after つづける, the mouse hovering');
      assertSameFrame(frame, replayFrame(log), 'the picture is its log\'s');
    } finally {
      await pupil.close();
      await teacher.close();
    }
  });

  // Through the broker alone: a pupil's publish on the teacher's subject is refused, and no
  // pupil hears it.
  test('a pupil may not stop the class or let it go on', { skip: engine.name !== 'chromium' && 'no browser: run once, with chromium' }, async () => {
    const [, theClass] = room.broker.classes;
    const subject = teacherSubject(theClass.code);
    const hostile = await connectAs(room.broker.servers, theClass.code);
    const listener = await connectAs(room.broker.servers, theClass.code);
    const teacher = await connectAs(room.broker.servers, theClass.code, theClass.teacherKey);
    try {
      const heard = [];
      let heardTeacher;
      const teacherSpoke = new Promise((done) => { heardTeacher = done; });
      listener.subscribe(subject, { callback: (error, m) => {
        if (error) return;
        heard.push(m.string());
        heardTeacher();
      } });
      await listener.flush();
      for (const stop of [true, false]) {
        const refused = (async () => {
          for await (const s of hostile.status()) {
            if (s.type === 'error') return s.error;
          }
          return null;
        })();
        hostile.publish(subject, teacherMessage(stop));
        await hostile.flush();
        let timer;
        const error = await Promise.race([refused, new Promise((done) => { timer = setTimeout(() => done('no answer'), BROKER_MS); })]);
        clearTimeout(timer);
        assert.equal(error?.name, 'PermissionViolationError', `the broker's answer to a pupil publishing stop: ${stop}`);
        assert.equal(error.operation, 'publish');
        assert.equal(error.subject, subject);
      }
      // The pupils' refusals came before the teacher's word: the listener hears the teacher's alone.
      teacher.publish(subject, teacherMessage(false));
      await teacher.flush();
      let timer;
      await Promise.race([teacherSpoke, new Promise((_, fail) => {
        timer = setTimeout(() => fail(new Error('the listener did not hear the teacher')), BROKER_MS);
      })]);
      clearTimeout(timer);
      assert.deepEqual(heard, [teacherMessage(false)]);
    } finally {
      await hostile.close().catch(() => {});
      await listener.close();
      await teacher.close();
    }
  });

  test('the teacher\'s message: what a pupil takes', { skip: engine.name !== 'chromium' && 'no browser: run once, with chromium' }, () => {
    const cases = [
      ['stop, the default hold', teacherMessage(true), { stop: true, hold: 15000 }],
      ['go on', teacherMessage(false), { stop: false, hold: 0 }],
      ['the shortest hold', JSON.stringify({ v: 1, stop: true, hold: MIN_STOP_HOLD_MS }), { stop: true, hold: MIN_STOP_HOLD_MS }],
      ['one below it', JSON.stringify({ v: 1, stop: true, hold: MIN_STOP_HOLD_MS - 1 }), null],
      ['the longest hold', JSON.stringify({ v: 1, stop: true, hold: MAX_STOP_HOLD_MS }), { stop: true, hold: MAX_STOP_HOLD_MS }],
      ['one past it', JSON.stringify({ v: 1, stop: true, hold: MAX_STOP_HOLD_MS + 1 }), null],
      ['a stop with no hold', JSON.stringify({ v: 1, stop: true }), null],
      ['a hold not whole', JSON.stringify({ v: 1, stop: true, hold: 1500.5 }), null],
      ['stop not a boolean', JSON.stringify({ v: 1, stop: 'yes', hold: 2000 }), null],
      ['another version', JSON.stringify({ v: 2, stop: false }), null],
      ['not JSON', '{stop', null],
      ['null', 'null', null],
    ];
    for (const [what, text, want] of cases) assert.deepEqual(readTeacher(text), want, what);
  });

  // The teacher says "stopped" once, with the shortest hold, and never again (its page closed):
  // the pupil page goes on by itself, no sooner than the hold after the word (its own record).
  test('a stop the teacher does not repeat lapses at its hold', { skip: engine.name !== 'chromium' && 'the lapse is the page\'s own timer: run once, with chromium' }, async () => {
    const [, theClass] = room.broker.classes;
    const page = await room.pupilBrowser.open(pupilUrl(theClass, 3), { width: 1024, height: 768 });
    const teacher = await connectAs(room.broker.servers, theClass.code, theClass.teacherKey);
    try {
      await joined(page, 'the pupil page');
      const subject = teacherSubject(theClass.code);
      // Words not the teacher's to take, then the stop.
      const refused = ['{stop', JSON.stringify({ v: 1, stop: true, hold: MIN_STOP_HOLD_MS - 1 }),
        JSON.stringify({ v: 1, stop: true, hold: MAX_STOP_HOLD_MS + 1 })];
      for (const text of refused) teacher.publish(subject, text);
      teacher.publish(subject, teacherMessage(true, MIN_STOP_HOLD_MS));
      await teacher.flush();
      // Waited for in the page's record, which keeps the stop's times: the stop itself may be
      // over before a look at the page.
      const c = await page.waitFor(() => window.gaikakuClass.wentOn ? window.gaikakuClass : null, undefined,
        { timeout: BROKER_MS, what: 'the pupil page to stop and go on' });
      assert.equal(c.wentOn.by, 'lapse');
      assert.equal(c.stopped, false);
      assert.ok(c.stoppedAt > 0 && c.stopHeard === c.stoppedAt, `one word heard: ${JSON.stringify(c)}`);
      assert.equal(c.stopHold, MIN_STOP_HOLD_MS);
      assert.ok(c.wentOn.at - c.stopHeard >= MIN_STOP_HOLD_MS, `went on ${c.wentOn.at - c.stopHeard} ms after the word`);
      assert.deepEqual([c.stopWords, c.stopRefused], [1, refused.length], 'the words taken and refused');
      await page.press('Digit4');
      await waitIdle(page);
      assert.equal(keysOf(await stored(page, 'the pupil page')), '4', 'keys taken again');
    } finally {
      await teacher.close();
      await page.close();
    }
  });
});
