// The class through a real nats-server on loopback: the class server's interface, the broker's
// permissions (another class, another pupil, the JetStream API), and the teacher's page showing
// every pupil's exact picture (real pupil pages and pupils simulated in node), after a reload,
// across a broker killed and restarted, and beside a hostile pupil.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe } from 'node:test';
import { fileURLToPath } from 'node:url';

import { jetstream } from '@nats-io/jetstream';

import {
  BROKER_MS, assertSeats, classFiles, closeClassroom, decodeCanvas, openClassroom, randomScript, site,
} from './class-fixture.mjs';
import { connectAs, networkTo, simulatedPupil } from './class-parts.mjs';
import {
  assertSameFrame, canvasFrame, engine, replayFrame, test, waitIdle,
} from './helpers.mjs';
import { MAX_BATCH, keysMessage, newPupilId, subjects } from '../class/wire.js';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');

// How the broker answers a subscription it refuses: the subscription closes with the error.
function refusal(connection, subject) {
  return connection.subscribe(subject, { callback: () => {} }).closed.then((error) => error?.name ?? 'closed without error');
}

const pidAlive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

describe('the class server', { skip: engine.name !== 'chromium' && 'needs no browser: run once, with chromium' }, () => {
  test('scripts/class-server.sh prints the two addresses, keeps pupils apart and stops leaving nothing', async () => {
    // A temporary folder of its own: other tests' brokers, here or in another run on the machine,
    // make and remove folders of theirs in the shared one meanwhile.
    const temporary = mkdtempSync(join(tmpdir(), 'gaikaku-class-server-test-'));
    const server = spawn(join(repo, 'scripts/class-server.sh'), [], {
      env: { ...process.env, TMPDIR: temporary, GAIKAKU_CLASS_SITE: site, GAIKAKU_CLASS_FILES: classFiles },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let errors = '';
    server.stderr.on('data', (chunk) => { errors += chunk; });
    const exited = new Promise((done) => server.once('exit', (code, signal) => done({ code, signal })));
    try {
      const lines = [];
      for await (const line of createInterface({ input: server.stdout })) {
        lines.push(line);
        if (lines.length === 2) break;
      }
      assert.equal(lines.length, 2, `the class server printed ${JSON.stringify(lines)}; stderr: ${errors}`);
      const [teacher, pupils] = lines;
      const t = /^teacher: (http:\/\/127\.0\.0\.1:\d+\/)class\/teacher\.html#class=([a-z2-9]+)&key=([a-z2-9]+)$/.exec(teacher);
      const p = /^pupils: (http:\/\/127\.0\.0\.1:\d+\/)#class=([a-z2-9]+)$/.exec(pupils);
      assert.ok(t && p, `unexpected lines: ${lines.join(' | ')}`);
      assert.equal(p[1], t[1]);
      assert.equal(p[2], t[2]);
      const [, origin, code, key] = t;
      assert.equal(readdirSync(temporary).filter((name) => name.startsWith('gaikaku-class-')).length, 1,
        'the class server\'s run folder, in the temporary folder it was given');
      assert.equal((await fetch(`${origin}class/teacher.html`)).status, 200);
      assert.equal((await fetch(`${origin}class/class.js`)).status, 200);
      assert.equal((await fetch(`${origin}index.html`)).status, 200);
      const { nats } = await (await fetch(`${origin}class.json`)).json();
      assert.match(nats, /^ws:\/\/127\.0\.0\.1:\d+$/);

      // A pupil publishes its own keys; may not read the class, the teacher's inbox or the API.
      const pupil = await connectAs(nats, code);
      const teacherConnection = await connectAs(nats, code, key);
      try {
        const js = jetstream(pupil);
        const id = newPupilId();
        const ack = await js.publish(subjects(code, id).keys, keysMessage(1, 'r1', 1, { at: 0, k: '2' }));
        assert.equal(ack.stream, 'KEYS');
        for (const subject of [`gaikaku.${code}.>`, `gaikaku.${code}.${id}.keys`, `_TEACHER_${code}.>`, '>']) {
          assert.equal(await refusal(pupil, subject), 'PermissionViolationError', `a pupil subscribing to ${subject}`);
        }
        await assert.rejects(js.publish(`gaikaku.other.${id}.keys`, 'x', { timeout: 3000 }), `publishing to another class`);
        await assert.rejects(pupil.request('$JS.API.STREAM.INFO.KEYS', '', { timeout: 3000 }), 'the JetStream API');
        const info = await (await jetstream(teacherConnection).streams.get('KEYS')).info();
        assert.equal(info.state.messages, 1, 'the teacher reads the class\'s stream');
      } finally {
        await pupil.close();
        await teacherConnection.close();
      }
      const brokerPid = Number(execFileSync('pgrep', ['-P', String(server.pid), 'nats-server'], { encoding: 'utf8' }).trim());
      assert.ok(brokerPid > 0, 'nats-server runs under the class server');
      server.kill('SIGTERM');
      assert.deepEqual(await exited, { code: 0, signal: null }, `the class server's end; stderr: ${errors}`);
      assert.equal(pidAlive(brokerPid), false, 'nats-server stopped with it');
      assert.deepEqual(readdirSync(temporary), [], 'nothing left in the temporary folder');
    } finally {
      server.kill('SIGKILL');
      rmSync(temporary, { recursive: true, force: true });
    }
  });
});

describe('the teacher\'s page', () => {
  let broker, web, webUrl, teacherBrowser, pupilBrowser, room;
  before(async () => {
    room = await openClassroom(3);
    ({ broker, web, webUrl, teacherBrowser, pupilBrowser } = room);
  });
  after(() => closeClassroom(room));

  // The broker's address comes from class.json, as from the class server.
  const teacherUrl = ({ code, teacherKey }) => `${webUrl}class/teacher.html#class=${code}&key=${teacherKey}`;
  const pupilUrl = ({ code }, seat) => `${webUrl}#class=${code}&seat=${seat}`;

  test('every thumbnail is the replay tool\'s picture of its pupil\'s keys, after a reload and a broker restart', async () => {
    const [theClass, otherClass] = broker.classes;
    const teacher = await teacherBrowser.open(teacherUrl(theClass), { width: 1280, height: 900 });
    const pupils = [];
    const pupilPage = await pupilBrowser.open(pupilUrl(theClass, 1), { width: 1024, height: 768 });
    try {
      await pupilPage.waitFor(() => window.gaikakuClass?.state === 'online', undefined,
        { timeout: BROKER_MS, what: 'the pupil page to join' });
      await waitIdle(pupilPage);
      for (const code of ['Digit2', 'ArrowRight', 'ArrowRight', 'ArrowDown']) {
        await pupilPage.press(code);
        await waitIdle(pupilPage);
      }
      const pageKeys = () => pupilPage.waitFor(() => {
        const c = window.gaikakuClass, log = window.gaikaku.log;
        return c.sent === log && log.length > 0 && window.gaikaku.waiting ? log : null;
      }, undefined, { timeout: BROKER_MS, what: 'the pupil page to have its keys stored' });
      let pageScript = await pageKeys();
      for (let seat = 2; seat <= 7; seat++) {
        const pupil = await simulatedPupil(broker.servers, theClass.code, seat);
        pupil.type(randomScript(seat, 20 + 10 * seat));
        await pupil.sync();
        pupils.push(pupil);
      }
      const expected = () => Object.fromEntries([[1, pageScript], ...pupils.map((p) => [p.seat, p.script])]);
      await assertSeats(teacher, expected(), 'live');
      assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="1"] canvas'), await canvasFrame(pupilPage),
        'the pupil page\'s own picture');

      // The broker killed: the pupils go on, their keys kept and sent once it is back.
      await broker.kill('SIGKILL');
      await pupilPage.waitFor(() => window.gaikakuClass.state === 'offline', undefined,
        { timeout: BROKER_MS, what: 'the pupil page to see the broker gone' });
      await pupilPage.press('ArrowLeft');
      await waitIdle(pupilPage);
      for (const pupil of pupils) pupil.type(randomScript(100 + pupil.seat, 15));
      await broker.start();
      await Promise.all(pupils.map((pupil) => pupil.sync()));
      pageScript = await pageKeys();
      await assertSeats(teacher, expected(), 'after the broker restarted');

      // A reload reads everyone back from the stream.
      await teacher.goto('about:blank');
      await teacher.goto(teacherUrl(theClass));
      await assertSeats(teacher, expected(), 'after a reload');

      // Another class's teacher has nothing of it, and may not ask for it.
      const otherTeacher = await connectAs(broker.servers, otherClass.code, otherClass.teacherKey);
      try {
        const info = await (await jetstream(otherTeacher).streams.get('KEYS')).info();
        assert.equal(info.state.messages, 0, 'another class\'s stream');
        assert.equal(await refusal(otherTeacher, `gaikaku.${theClass.code}.>`), 'PermissionViolationError',
          'another class\'s teacher subscribing to this class');
      } finally {
        await otherTeacher.close();
      }
    } finally {
      await Promise.all(pupils.map((pupil) => pupil.close()));
      await pupilPage.close();
      await teacher.close();
    }
  });

  test('a pupil asked for its seat number, its network cut for a while, loses no key', async () => {
    const theClass = broker.classes[2];
    const network = await networkTo(broker.servers);
    const teacher = await teacherBrowser.open(teacherUrl(theClass), { width: 1024, height: 768 });
    const page = await pupilBrowser.open(`${webUrl}#class=${theClass.code}&nats=${encodeURIComponent(network.servers)}`,
      { width: 1024, height: 768 });
    try {
      await page.waitFor(() => window.gaikakuClass?.state === 'seat' && !!document.querySelector('#class-seat input'), undefined,
        { timeout: BROKER_MS, what: 'the page to ask for the seat number' });
      // The number typed into the question is not the lesson's: the menu stays.
      await page.evaluate(() => document.querySelector('#class-seat input').focus());
      await page.press('Digit3');
      await page.press('Digit1');
      await page.click('#class-seat button');
      await page.waitFor(() => window.gaikakuClass.state === 'online' && window.gaikakuClass.seat === 31, undefined,
        { timeout: BROKER_MS, what: 'the page to join as seat 31' }).catch(async (error) => {
        error.message += `; the pupil's record: ${JSON.stringify(await page.evaluate(() => ({ ...window.gaikakuClass,
          input: document.querySelector('#class-seat input')?.value })))}`;
        throw error;
      });
      await waitIdle(page);
      const log = await page.evaluate(() => window.gaikaku.log);
      // The click on 参加 moves the mouse over the picture: a move, not a key.
      assert.equal(log.replace(/\{(size|move) [^}]*\}/g, '').replace(/[()]/g, ''), '', `the lesson took keys of the seat number: ${log}`);
      for (const code of ['Digit3', 'ArrowUp']) {
        await page.press(code);
        await waitIdle(page);
      }
      const stored = () => page.waitFor(() => {
        const c = window.gaikakuClass, log = window.gaikaku.log;
        return c.sent === log && window.gaikaku.waiting ? log : null;
      }, undefined, { timeout: BROKER_MS, what: 'the pupil page to have its keys stored' });
      await stored();
      network.cut();
      await page.waitFor(() => window.gaikakuClass.state === 'offline', undefined,
        { timeout: BROKER_MS, what: 'the pupil page to see its network gone' });
      for (const code of ['ArrowLeft', 'ArrowLeft', 'Digit6']) {
        await page.press(code);
        await waitIdle(page);
      }
      network.restore();
      const script = await stored();
      await assertSeats(teacher, { 31: script }, 'after the pupil\'s network came back');
      assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="31"] canvas'), await canvasFrame(page),
        'the pupil page\'s own picture');
    } finally {
      await page.close();
      await teacher.close();
      await network.close();
    }
  });

  test('a hostile pupil neither gets in nor breaks the teacher\'s screen', async () => {
    const [, theClass] = broker.classes;
    const teacher = await teacherBrowser.open(teacherUrl(theClass), { width: 1024, height: 768 });
    const honest = await simulatedPupil(broker.servers, theClass.code, 5);
    const hostile = await connectAs(broker.servers, theClass.code);
    try {
      const js = jetstream(hostile);
      const id = newPupilId();
      const keys = subjects(theClass.code, id).keys;
      const cases = [
        ['not JSON', '{{{', 'bad'],
        ['a seat past the last', keysMessage(100, 'r1', 1, { at: 0, k: '2' }), 'bad'],
        ['seat 0', keysMessage(0, 'r1', 1, { at: 0, k: '2' }), 'bad'],
        ['not the notation\'s characters', keysMessage(9, 'r1', 1, { at: 0, k: '2\u3042' }), 'notation'],
        ['unknown {name}', keysMessage(9, 'r1', 1, { at: 0, k: '2{lefft}' }), 'notation'],
        ['a batch one past the longest', keysMessage(9, 'r1', 1, { at: 0, k: '2'.repeat(MAX_BATCH + 1) }), 'bad'],
        ['not the first batch of a run', keysMessage(9, 'r1', 2, { at: 0, k: '2' }), 'order'],
        ['the first batch', keysMessage(9, 'r1', 1, { at: 0, k: '2' }), null],
        ['a batch skipped', keysMessage(9, 'r1', 3, { at: 1, k: '{right}' }), 'order'],
        ['kept past its script', keysMessage(9, 'r1', 2, { at: 5, k: '{right}' }), 'order'],
      ];
      const counted = {};
      for (const [what, message, reason] of cases) {
        await js.publish(keys, message, { msgID: `${id}.${what}` });
        if (reason) counted[reason] = (counted[reason] ?? 0) + 1;
      }
      // A flood: a bounded number of valid batches under random ids, and one message too large
      // for the broker.
      const FLOOD = 300;
      for (let i = 0; i < FLOOD; i++) hostile.publish(subjects(theClass.code, newPupilId()).keys, keysMessage(60, 'f', 1, { at: 0, k: '3' }));
      await hostile.flush();
      await assert.rejects(js.publish(keys, 'x'.repeat(20000)), 'a message past the broker\'s largest');
      honest.type(randomScript(77, 40));
      await honest.sync();
      await teacher.waitFor(({ counted, flood }) => {
        const g = window.gaikaku;
        return g.caughtUp && g.seats[5] !== undefined && g.applied === 2 + flood &&
          Object.entries(counted).every(([reason, count]) => g.refused[reason] === count) ? g.refused : null;
      }, { counted, flood: FLOOD }, { timeout: BROKER_MS, what: 'the teacher to count every refused message' });
      await assertSeats(teacher, { 5: honest.script, 9: '2', 60: '3' }, 'beside a hostile pupil');
    } finally {
      await hostile.close().catch(() => {});
      await honest.close();
      await teacher.close();
    }
  });
});

// The teacher's join code and offline marks, on a broker of their own (a broker's JetStream
// store holds three classes' streams).
describe('the teacher\'s join code and offline marks', () => {
  let broker, web, webUrl, teacherBrowser, pupilBrowser, room;
  before(async () => {
    room = await openClassroom(2);
    ({ broker, web, webUrl, teacherBrowser, pupilBrowser } = room);
  });
  after(() => closeClassroom(room));

  const teacherUrl = ({ code, teacherKey }) => `${webUrl}class/teacher.html#class=${code}&key=${teacherKey}`;

  // The join code with no moment, a prepared moment (keys= in the teacher's address), and one
  // whose join address no code shown holds (past version 20: 666 characters), which gives the
  // class's address alone; a pupil opened by the moment's code is drawn exactly.
  test('the join code carries the prepared moment and says where the pupils start', async () => {
    const [theClass] = broker.classes;
    const joinUrl = `${webUrl}#class=${theClass.code}`;
    const long = `4${'{up}'.repeat(80)}`;
    const cases = [
      { name: 'no moment', keys: '', starts: 'menu', address: joinUrl },
      { name: 'a moment', keys: '3{right}{right}{up}', starts: 'moment', address: `${joinUrl}&keys=${encodeURIComponent('3{right}{right}{up}')}` },
      { name: 'a moment too long for the code', keys: long, starts: 'too long', address: joinUrl },
    ];
    const startTexts = {
      menu: 'メニューから始まります。', moment: 'この場面から始まります。',
      'too long': 'この場面のリンクは QR コードには長すぎるため、メニューから始まります。',
    };
    assert.ok(`${joinUrl}&keys=${encodeURIComponent(long)}`.length > 666, 'the long moment\'s address is past the largest code');
    for (const { name, keys, starts, address } of cases) {
      const url = teacherUrl(theClass) + (keys ? `&keys=${encodeURIComponent(keys)}` : '');
      const teacher = await teacherBrowser.open(url, { width: 1024, height: 768 });
      try {
        await teacher.waitFor(() => !!window.gaikaku?.joinStart, undefined, { timeout: BROKER_MS, what: `the join code (${name})` });
        const decoded = await decodeCanvas(teacher, '#join-code');
        assert.equal(decoded, address, `the code (${name})`);
        assert.deepEqual(await teacher.evaluate(() => [window.gaikaku.joinStart, document.getElementById('join-start').textContent,
          document.getElementById('join-address').textContent, window.gaikaku.joinAddress]),
        [starts, startTexts[starts], address, address], name);
        if (starts !== 'moment') continue;
        // A pupil who opened the code: its page starts at the moment, and the teacher draws the
        // moment's keys and the pupil's own.
        const page = await pupilBrowser.open(`${decoded}&seat=8`, { width: 1024, height: 768 });
        try {
          await page.waitFor(() => window.gaikakuClass?.state === 'online', undefined, { timeout: BROKER_MS, what: 'the pupil page to join' });
          await waitIdle(page);
          assertSameFrame(await canvasFrame(page), replayFrame(keys), 'the pupil page at the moment');
          await page.press('ArrowDown');
          await waitIdle(page);
          const script = await page.waitFor(() => {
            const c = window.gaikakuClass, log = window.gaikaku.log;
            return c.sent === c.moment + log && log.length > 0 && window.gaikaku.waiting ? c.sent : null;
          }, undefined, { timeout: BROKER_MS, what: 'the pupil page to have its keys stored' });
          assert.ok(script.startsWith(keys), `the pupil's script opens with the moment: ${script}`);
          await assertSeats(teacher, { 8: script }, 'a pupil opened at the moment');
          assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="8"] canvas'), await canvasFrame(page),
            'the pupil page\'s own picture');
        } finally {
          await page.close();
        }
      } finally {
        await teacher.close();
      }
    }
  });

  // A pupil that says it left (as a page does when closed) and one whose network is cut, which
  // says nothing more: each marked offline on the teacher's screen, by the presence its pupil
  // said or by the teacher's own rule for a device gone quiet (its record says when it marked,
  // and the pupil's last word), and unmarked once heard from again.
  test('a pupil gone is marked offline on the teacher\'s screen and unmarked when back', async () => {
    const [, theClass] = broker.classes;
    const network = await networkTo(broker.servers);
    const teacher = await teacherBrowser.open(teacherUrl(theClass), { width: 1024, height: 768 });
    const said = await simulatedPupil(broker.servers, theClass.code, 2);
    const page = await pupilBrowser.open(`${webUrl}#class=${theClass.code}&seat=4&nats=${encodeURIComponent(network.servers)}`,
      { width: 1024, height: 768 });
    // The teacher's marks once they are as wanted: seat to offline, its caption and the figure's look.
    const marked = (want, what) => teacher.waitFor((w) => {
      const g = window.gaikaku;
      const seen = Object.fromEntries(Object.keys(w).map((seat) => {
        const figure = document.querySelector(`figure[data-seat="${seat}"]`);
        return [seat, figure && [!!g.offline[seat], figure.classList.contains('offline'),
          figure.querySelector('figcaption').textContent.includes('オフライン')]];
      }));
      return Object.entries(w).every(([seat, off]) => seen[seat]?.every((v) => v === off)) ? g.marks : null;
    }, want, { timeout: BROKER_MS + 30000, what: `the teacher's marks ${what}` }).catch(async (error) => {
      error.message += `; the teacher's record: ${JSON.stringify(await teacher.evaluate(() => ({
        offline: window.gaikaku.offline, marks: window.gaikaku.marks, state: window.gaikaku.state })))}`;
      throw error;
    });
    try {
      said.type('2{right}');
      await said.sync();
      await said.present(true);
      await page.waitFor(() => window.gaikakuClass?.state === 'online', undefined, { timeout: BROKER_MS, what: 'the pupil page to join' });
      await waitIdle(page);
      await page.press('Digit3');
      await waitIdle(page);
      await page.waitFor(() => window.gaikakuClass.sent === window.gaikaku.log && window.gaikaku.log.length > 0 ? true : null,
        undefined, { timeout: BROKER_MS, what: 'the pupil page to have its keys stored' });
      await marked({ 2: false, 4: false }, 'with both pupils here');

      await said.present(false);
      const saidMarks = await marked({ 2: true, 4: false }, 'after a pupil said it left');
      assert.equal(saidMarks[2].why, 'said');
      await said.present(true);
      await marked({ 2: false, 4: false }, 'after that pupil came back');

      network.cut();
      await page.waitFor(() => window.gaikakuClass.state === 'offline', undefined,
        { timeout: BROKER_MS, what: 'the pupil page to see its network gone' });
      const quietMarks = await marked({ 4: true }, 'after a pupil\'s network was cut');
      const quietMs = await teacher.evaluate(() => window.gaikaku.quietMs);
      assert.equal(quietMarks[4].why, 'quiet');
      assert.ok(quietMarks[4].at - quietMarks[4].heard > quietMs,
        `marked ${quietMarks[4].at - quietMarks[4].heard} ms after the pupil's last word, not past ${quietMs} ms`);
      network.restore();
      await page.waitFor(() => window.gaikakuClass.state === 'online', undefined,
        { timeout: BROKER_MS, what: 'the pupil page to be back' });
      // (The pupil in node, which said it was here only once, has gone quiet meanwhile.)
      await marked({ 4: false }, 'after its network came back');
    } finally {
      await page.close();
      await said.close();
      await teacher.close();
      await network.close();
    }
  });
});
