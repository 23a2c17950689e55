// A whole class through a real nats-server on loopback (Chromium): the teacher and forty pupils,
// from the join code read off the teacher's screen to forty exact thumbnails; and a pupil's page
// that loses no key, neither those typed before its class script runs nor those typed offline
// before a reload that the service worker serves.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';

import { jetstream } from '@nats-io/jetstream';

import { connectAs, networkTo, simulatedPupil } from './class-parts.mjs';
import {
  BROKER_MS, assertSeats, closeClassroom, decodeCanvas, openClassroom, randomScript, teacherAddress,
} from './class-fixture.mjs';
import { engine, test, waitIdle } from './helpers.mjs';
import { webRelay } from './web-relay.mjs';
import { applyKeys, readKeys } from '../class/wire.js';

const SEATS = 40;

// Presses keys on a pupil's page, each taken before the next.
async function press(page, codes) {
  for (const code of codes) {
    await page.press(code);
    await waitIdle(page);
  }
}

// The page's script once the broker has stored all of it (the moment's keys and the log).
const storedScript = (page, what) => page.waitFor(() => {
  const c = window.gaikakuClass, g = window.gaikaku;
  return c && c.state === 'online' && c.sent === c.moment + g.log && g.log.length > 0 && g.waiting ? c.sent : null;
}, undefined, { timeout: BROKER_MS, what: `the pupil page to have its keys stored (${what})` }).catch(async (error) => {
  error.message += `; the pupil's record: ${JSON.stringify(await page.evaluate(() => ({ ...window.gaikakuClass,
    log: window.gaikaku.log, load: window.gaikakuClassLoad })))}`;
  throw error;
});

// Every run of the class's KEYS stream as the teacher takes it (wire.js applyKeys), in the
// order stored: run id to { script, results (each batch's), first and last (stream order) }.
async function storedRuns(servers, { code, teacherKey }) {
  const connection = await connectAs(servers, code, teacherKey);
  try {
    const js = jetstream(connection);
    const { state } = await (await js.streams.get('KEYS')).info();
    const runs = {};
    if (!state.messages) return runs;
    const consumer = await js.consumers.get('KEYS', { filter_subjects: `gaikaku.${code}.*.keys` });
    const messages = await consumer.consume({ expires: 5000 });
    let count = 0;
    for await (const m of messages) {
      count += 1;
      const keys = readKeys(m.string());
      if (!keys.refused) {
        const run = runs[keys.run] ??= { run: '', n: 0, script: '', results: [], first: count, last: count };
        run.results.push(applyKeys(run, keys, () => true));
        run.last = count;
      }
      if (count === state.messages) break;
    }
    return runs;
  } finally {
    await connection.close();
  }
}

describe('a class of forty', { skip: engine.name !== 'chromium' && 'a class\'s whole run: once, with chromium' }, () => {
  let room;
  before(async () => { room = await openClassroom(2); });
  after(() => closeClassroom(room));

  test('a teacher and forty pupils, from the join code to forty exact thumbnails', async () => {
    const [theClass] = room.broker.classes;
    const teacher = await room.teacherBrowser.open(teacherAddress(room.webUrl, theClass), { width: 1920, height: 1080 });
    const pages = [], pupils = [];
    try {
      await teacher.waitFor(() => !!window.gaikaku?.joinStart, undefined, { timeout: BROKER_MS, what: 'the join code' });
      const joinUrl = await decodeCanvas(teacher, '#join-code');
      assert.equal(joinUrl, `${room.webUrl}#class=${theClass.code}`, 'the join code read off the teacher\'s screen');
      // Three pupils' pages opened at the code: two answer the seat question, one has its seat
      // in the link (a card on the desk).
      const real = [[7, 'asked', ['Digit2', 'ArrowRight', 'ArrowUp']], [23, 'asked', ['Digit4', 'ArrowLeft']],
        [40, 'link', ['Digit3', 'ArrowDown', 'ArrowDown', 'Digit6']]];
      for (const [seat, how] of real) {
        const page = await room.pupilBrowser.open(how === 'link' ? `${joinUrl}&seat=${seat}` : joinUrl, { width: 1024, height: 768 });
        pages.push(page);
        if (how === 'asked') {
          await page.waitFor(() => !!document.querySelector('#class-seat input'), undefined,
            { timeout: BROKER_MS, what: `the page of seat ${seat} to ask for its seat number` });
          await page.evaluate(() => document.querySelector('#class-seat input').focus());
          for (const digit of String(seat)) await page.press(`Digit${digit}`);
          await page.click('#class-seat button');
        }
        await page.waitFor((s) => window.gaikakuClass?.state === 'online' && window.gaikakuClass.seat === s, seat,
          { timeout: BROKER_MS, what: `the page of seat ${seat} to join` });
        await waitIdle(page);
      }
      // The rest simulated in node, each its own connection, all sending at once.
      const simulated = Array.from({ length: SEATS }, (_, i) => i + 1).filter((seat) => !real.some(([s]) => s === seat));
      for (const seat of simulated) {
        const pupil = await simulatedPupil(room.broker.servers, theClass.code, seat);
        pupils.push(pupil);
        pupil.type(randomScript(seat, 10 + seat));
      }
      const syncing = Promise.all(pupils.map((pupil) => pupil.sync()));
      for (const [i, [, , codes]] of real.entries()) await press(pages[i], codes);
      await syncing;
      const expected = Object.fromEntries(pupils.map((p) => [p.seat, p.script]));
      for (const [i, [seat]] of real.entries()) expected[seat] = await storedScript(pages[i], `seat ${seat}`);
      assert.equal(Object.keys(expected).length, SEATS);
      await assertSeats(teacher, expected, `${SEATS} pupils`, 2 * BROKER_MS);
    } finally {
      await Promise.all(pupils.map((pupil) => pupil.close()));
      for (const page of pages) await page.close();
      await teacher.close();
    }
  });

  // When site.js adds class.js (its own record, in the page's clock): after the first frame
  // and QUIET_MS with no key, or LATEST_MS after the first frame while keys keep coming.
  const QUIET_MS = 300, LATEST_MS = 3000;
  for (const [what, most] of [['one key, then a pause', 1], ['keys that keep coming', 2000]]) {
    test(`class.js is added after the first frame and a pause in the keys, or at the latest: ${what}`, async () => {
      const [theClass] = room.broker.classes;
      const page = await room.pupilBrowser.open(`${room.webUrl}#class=${theClass.code}&seat=30`, { width: 1024, height: 768 });
      try {
        await waitIdle(page);
        let presses = 0;
        while (presses < most && !(await page.evaluate(() => window.gaikakuClassLoad.tries))) {
          await press(page, [presses % 2 ? 'ArrowLeft' : 'ArrowRight']);
          presses += 1;
        }
        const load = await page.waitFor(() => (window.gaikakuClassLoad.tries ? window.gaikakuClassLoad : null), undefined,
          { timeout: BROKER_MS, what: 'class.js to be added' });
        const quiet = load.added - Math.max(load.input, load.framed), late = load.added - load.framed;
        const told = `${presses} keys pressed; the page's record ${JSON.stringify(load)}`;
        assert.ok(load.framed > 0 && load.input > load.framed, `the keys came after the first frame: ${told}`);
        assert.ok(quiet >= QUIET_MS || late >= LATEST_MS, `added ${quiet} ms after the last key, ${late} ms after the first frame: ${told}`);
        // With keys coming faster than QUIET_MS (the page's longest pause, and the time from the
        // last key to the adding), only the latest time can have added it.
        if (Math.max(load.pause, quiet) < QUIET_MS) assert.ok(late >= LATEST_MS, `added ${late} ms after the first frame: ${told}`);
        else assert.ok(quiet >= QUIET_MS || load.pause >= QUIET_MS, told);
        if (most === 1) assert.equal(presses, 1, told);
        else assert.ok(presses < most, `keys kept coming until it was added: ${told}`);
        await page.waitFor(() => window.gaikakuClass?.state === 'online', undefined, { timeout: BROKER_MS, what: 'the page to join' });
      } finally {
        await page.close();
      }
    });
  }

  // The page's web server and broker each behind a relay the test holds or cuts: class.js held
  // back while the first keys are typed, then the network cut, keys typed, the page reloaded (the
  // service worker serves it; class.js, which it does not store, cannot be fetched), and the
  // network given back: the class script, tried again, sends the earlier page's run first.
  test('no key lost: typed before the class script runs, or offline across a reload', async () => {
    const [, theClass] = room.broker.classes;
    const web = await webRelay(room.webUrl);
    const network = await networkTo(room.broker.servers);
    const teacher = await room.teacherBrowser.open(teacherAddress(room.webUrl, theClass), { width: 1024, height: 768 });
    web.hold('/class/class.js');
    const page = await room.pupilBrowser.open(`${web.url}#class=${theClass.code}&seat=12&nats=${encodeURIComponent(network.servers)}`,
      { width: 1024, height: 768 });
    const record = () => page.evaluate(() => JSON.stringify({ ...window.gaikakuClass, log: window.gaikaku.log,
      load: window.gaikakuClassLoad, items: Object.entries(localStorage).filter(([name]) => name.startsWith('gaikaku-class-unsent-')) }));
    const told = (error) => record().then((r) => {
      error.message += `; the pupil's record: ${r}`;
      throw error;
    });
    try {
      await waitIdle(page);
      await press(page, ['Digit3', 'ArrowRight']);
      assert.equal(await page.evaluate(() => window.gaikakuClass === undefined), true, 'class.js held back');
      web.release('/class/class.js');
      const first = await storedScript(page, 'the keys typed before class.js ran');
      const keysOf = (script) => script.replace(/\{size [^}]*\}/g, '').replace(/[()]/g, '');
      assert.equal(keysOf(first), '3{right}', `the keys typed before class.js ran make its script: ${first}`);
      await assertSeats(teacher, { 12: first }, 'the keys typed before class.js ran');
      await page.waitFor(() => navigator.serviceWorker?.controller?.state === 'activated', undefined,
        { timeout: BROKER_MS, what: 'the service worker to serve the page' });

      web.cut();
      network.cut();
      await page.waitFor(() => window.gaikakuClass.state === 'offline', undefined,
        { timeout: BROKER_MS, what: 'the pupil page to see its network gone' }).catch(told);
      await press(page, ['ArrowUp', 'ArrowUp', 'Digit6', 'ArrowLeft']);
      const [offline, oldRun] = await page.evaluate(() => [window.gaikaku.log, window.gaikakuClass.run]);
      assert.ok(offline.length > first.length && offline.startsWith(first), `the log typed offline: ${offline}`);
      await page.waitFor((length) => window.gaikakuClass.keptLength === length && window.gaikakuClass.kept > 0, offline.length,
        { timeout: BROKER_MS, what: 'the page to keep its unsent keys' }).catch(told);

      await page.reload();
      await waitIdle(page);
      await page.waitFor(() => window.gaikakuClassLoad?.failures >= 1 && window.gaikakuClass === undefined, undefined,
        { timeout: BROKER_MS, what: 'the reloaded page to try class.js and fail, offline' }).catch(told);
      assert.equal(keysOf(await page.evaluate(() => window.gaikaku.log)), '', 'the reloaded page: a new run, no key yet');

      web.restore();
      network.restore();
      // (kept: what the page last kept on the device; 0 once a keeping found nothing unsent.)
      await page.waitFor(() => {
        const c = window.gaikakuClass;
        return c?.state === 'online' && c.restored > 0 && c.keptLength > 0 && c.kept === 0;
      }, undefined, { timeout: BROKER_MS, what: 'the earlier page\'s run sent' }).catch(told);
      // The earlier run whole in the stream, before any batch of the new one: the teacher took it
      // (it refused nothing), then the new run, which it shows.
      const newRun = await page.evaluate(() => window.gaikakuClass.run);
      await page.waitFor(() => window.gaikakuClass.sent === window.gaikaku.log, undefined,
        { timeout: BROKER_MS, what: 'the reloaded page\'s run stored' }).catch(told);
      const runs = await storedRuns(room.broker.servers, theClass);
      assert.deepEqual(Object.keys(runs).sort(), [oldRun, newRun].sort(), 'the runs stored');
      assert.equal(runs[oldRun].script, offline, 'the run typed offline before the reload, as stored');
      assert.ok(runs[oldRun].results.every((r) => r === 'applied' || r === 'duplicate'), runs[oldRun].results.join());
      assert.ok(runs[oldRun].last < runs[newRun].first, 'the earlier run stored before the new one began');
      await assertSeats(teacher, { 12: await page.evaluate(() => window.gaikaku.log) }, 'the reloaded page\'s run');
      assert.deepEqual(await teacher.evaluate(() => window.gaikaku.refused), { bad: 0, notation: 0, order: 0, length: 0, pupil: 0 });
      assert.equal(await page.evaluate(() => Object.keys(localStorage).some((name) => name.startsWith('gaikaku-class-unsent-'))),
        false, 'nothing left kept once all is stored');

      // The new page's own run follows it.
      await press(page, ['Digit5', 'ArrowDown']);
      await assertSeats(teacher, { 12: await storedScript(page, 'the reloaded page') }, 'the reloaded page\'s run');
    } finally {
      await page.close();
      await teacher.close();
      await web.close();
      await network.close();
    }
  });
});
