// The pupil's side of a class (the site's page opened with #class=CODE): asks for the seat
// number once, then sends the lesson's key log to the class's broker in batches, keeping what
// is not yet stored (on the device too, for the next page: kept.js) and sending it again when the
// network is back. Loaded by site.js only when the page's address names a class, once the page
// has paused; the lesson never waits for it.
import { wsconnect } from '@nats-io/nats-core';
import { jetstream } from '@nats-io/jetstream';
import {
  CODE, MAX_SEAT, PUPIL, keysMessage, newPupilId, newRunId, presenceMessage, pupilUser, subjects,
} from './wire.js';
import { followTeacher } from './pupil-stop.js';
import { afterPiece, keptItem, nextPiece, pieceOf, readKept, unsent, writeKept } from './kept.js';

const BATCH_MS = 100;        // a batch at most this often
const PRESENCE_MS = 10000;   // "still here", so the teacher can mark a device gone quiet
const CONNECT_MS = 10000;    // a connection that has not opened by then is tried again
const RETRY_MS = 1000;       // after a refused or lost publish

// What the pupil's side is doing, for the tests: state ('seat', 'connecting', 'online',
// 'offline'), seat, the run's id, the batches stored (acked) and the script's characters stored;
// `restored`: the characters of earlier pages' runs found kept on the device, `kept`: those kept
// now (0: all stored), `keptLength`: the length of this run's script when last kept, `keptFull`:
// the last keeping refused (past KEPT_MAX).
const record = {
  state: 'seat', seat: 0, run: '', moment: '', acked: 0, stored: 0, sent: '', errors: 0,
  restored: 0, kept: 0, keptLength: 0, keptFull: false,
};
window.gaikakuClass = record;

function hashPart(name) {
  for (const part of location.hash.slice(1).split('&')) {
    if (part.startsWith(`${name}=`)) {
      try {
        return decodeURIComponent(part.slice(name.length + 1));
      } catch {
        return '';
      }
    }
  }
  return '';
}

function stored(key, make) {
  let value = null;
  try {
    value = localStorage.getItem(key);
  } catch {}
  if (value === null && make) {
    value = make();
    try {
      localStorage.setItem(key, value);
    } catch {}
  }
  return value;
}

const validSeat = (text) => /^[0-9]{1,2}$/.test(text) && Number(text) >= 1 && Number(text) <= MAX_SEAT;

// The seat number: from the link (a card on the desk), else asked once for this class.
function askSeat(code) {
  const given = hashPart('seat');
  if (validSeat(given)) return Promise.resolve(Number(given));
  const kept = stored(`gaikaku-class-seat-${code}`);
  if (kept && validSeat(kept)) return Promise.resolve(Number(kept));
  return new Promise((resolve) => {
    const box = document.createElement('form');
    box.id = 'class-seat';
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-label', '出席番号');
    box.innerHTML = '<label>出席番号 <input type="text" inputmode="numeric" maxlength="2" autocomplete="off" required></label>' +
      ' <button type="submit">参加</button>';
    box.style.cssText = 'position:fixed;left:50%;top:30%;transform:translateX(-50%);z-index:10;padding:1em 1.5em;' +
      'background:#222;color:#fff;font-size:24px;border:2px solid #888;border-radius:8px';
    const input = box.querySelector('input');
    input.style.cssText = 'font-size:24px;width:3em';
    // The number typed here is not the lesson's (page.js leaves keys in data-own-keys alone).
    box.dataset.ownKeys = '';
    box.addEventListener('submit', (event) => {
      event.preventDefault();
      const text = input.value.trim().replace(/[０-９]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0));
      if (!validSeat(text)) return input.select();
      try {
        localStorage.setItem(`gaikaku-class-seat-${code}`, text);
      } catch {}
      box.remove();
      resolve(Number(text));
    });
    document.body.appendChild(box);
    input.focus();
  });
}

// The broker's WebSocket address: from the link (nats=), else the class server's class.json.
async function brokerAddress() {
  const given = hashPart('nats');
  if (/^wss?:\/\//.test(given)) return given;
  const answer = await fetch('class.json', { cache: 'no-store' });
  const { nats } = await answer.json();
  if (typeof nats !== 'string' || !/^wss?:\/\//.test(nats)) throw new Error('class.json names no broker');
  return nats;
}

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// wsconnect may never settle where the page's policy blocks the address: bounded here.
function connectWithin(options, ms) {
  let timer = 0;
  return Promise.race([
    wsconnect(options).finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('connect timed out')), ms); }),
  ]);
}

async function join() {
  const code = hashPart('class');
  if (!CODE.test(code)) return;
  const pupil = stored('gaikaku-pupil-id', newPupilId);
  if (!PUPIL.test(pupil)) return;
  record.seat = await askSeat(code);
  record.state = 'connecting';
  const subject = subjects(code, pupil);
  const lesson = window.gaikaku;

  // The script as the broker has stored it, and the batch on its way (sent again, with the same
  // id, until it is stored: the stream keeps it once).
  let runStarts = -1, n = 0, inFlight = null, connection = null, js = null;
  // Earlier pages' runs not yet stored (kept.js): sent first, in order, before this page's run.
  const keptName = keptItem(code, pupil);
  let earlier = readKept(keptName);
  record.restored = earlier.reduce((sum, e) => sum + e.k.length, 0);
  let keptText = null;
  function keep() {
    followRun();
    const now = record.moment + lesson.log;
    const entries = [...earlier, ...unsent({
      seat: record.seat, run: record.run, n, sent: record.sent, inFlight: inFlight?.run === record.run ? inFlight : null, now,
    })];
    const text = JSON.stringify(entries);
    if (text !== keptText) {
      record.keptFull = !writeKept(keptName, entries);
      if (record.keptFull) return;
      keptText = text;
      record.kept = entries.reduce((sum, e) => sum + e.k.length, 0);
    }
    record.keptLength = now.length;
  }
  setInterval(keep, BATCH_MS);
  addEventListener('pagehide', keep);
  function nextToSend() {
    if (inFlight) return inFlight;
    if (earlier.length) {
      const { cut, batch } = pieceOf(earlier[0]);
      const { s, r, n: number } = earlier[0];
      inFlight = { earlier: true, cut, seat: s, n: number, run: r, batch };
      return inFlight;
    }
    followRun();
    const batch = nextPiece(record.sent, record.moment + lesson.log);
    if (!batch) return null;
    n += 1;
    inFlight = { n, run: record.run, seat: record.seat, batch, script: record.sent.slice(0, batch.at) + batch.k };
    return inFlight;
  }
  function followRun() {
    if (lesson.starts !== runStarts) {  // "start again": a new run, from an empty script
      runStarts = lesson.starts;
      record.run = newRunId();
      record.sent = '';
      // A page opened at a moment (keys= beside class=, from the teacher's QR code) ran its keys
      // before its log began: they open the script, as the replay tool runs them. "Start again"
      // and a link the page refused open at the menu.
      record.moment = lesson.starts === 1 && !lesson.badLink ? hashPart('keys') : '';
      n = 0;
    }
  }

  async function sendLoop() {
    for (;;) {
      const item = js && nextToSend();
      if (!item) {
        await wait(BATCH_MS);
        continue;
      }
      try {
        await js.publish(subject.keys, keysMessage(item.seat, item.run, item.n, item.batch),
          { msgID: `${pupil}.${item.run}.${item.n}`, timeout: 5000 });
        if (item.earlier) earlier = afterPiece(earlier, item.cut);
        else if (item.run === record.run) record.sent = item.script;
        record.acked += 1;
        record.stored = record.sent.length;
        inFlight = null;
        await wait(BATCH_MS);
      } catch {
        record.errors += 1;
        await wait(RETRY_MS);
      }
    }
  }

  function sayPresent(on) {
    try {
      if (connection) connection.publish(subject.presence, presenceMessage(record.seat, record.run || 'none', on));
    } catch {}
  }

  const servers = await brokerAddress();
  for (;;) {
    try {
      connection = await connectWithin({
        servers, user: pupilUser(code), pass: code, maxReconnectAttempts: -1, reconnectTimeWait: 1000,
        waitOnFirstConnect: true,
      }, CONNECT_MS);
      break;
    } catch {
      record.state = 'offline';
      await wait(RETRY_MS);
    }
  }
  js = jetstream(connection);
  // Listening before the first presence, which the teacher answers with the class's stop.
  followTeacher(connection, code, record);
  record.state = 'online';
  (async () => {
    for await (const s of connection.status()) {
      if (s.type === 'disconnect') record.state = 'offline';
      if (s.type === 'reconnect') {
        record.state = 'online';
        sayPresent(true);
      }
    }
  })();
  sayPresent(true);
  setInterval(() => sayPresent(true), PRESENCE_MS);
  addEventListener('pagehide', () => sayPresent(false));
  sendLoop();
}

join().catch(() => { record.state = 'failed'; });
