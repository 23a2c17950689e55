// The teacher's page of a class (class/teacher.html#class=CODE&key=KEY beside the site): every pupil's picture as a
// live thumbnail in seat order, drawn by the program's own core from the pupil's key log, with
// its polygon, its phase and a mark for a device gone quiet; and the QR code that pupils join by.
// The keys come from the class's stream from its start, so a reload or a late start shows every
// pupil as they are.
import { wsconnect } from '@nats-io/nats-core';
import { jetstream } from '@nats-io/jetstream';
import { CODE, PUPIL, applyKeys, readKeys, readPresence, teacherInbox, teacherUser } from './wire.js';
import { readInOrder } from './reading.js';
import { classStop } from './teacher-stop.js';
import { startTools } from './teacher-tools.js';

const QUIET_MS = 25000;    // no word from a pupil for this long: marked offline
const FRAME_BUDGET_MS = 12; // thumbnails redrawn per display frame, at most this long
const WIDTH = 640, HEIGHT = 400;
const PHASES = ['メニュー', '形を変える', '外角を集める', '終わりの確認'];
const POLYGONS = { 3: '三角形', 4: '四角形', 5: '五角形', 6: '六角形' };

// What the page has, for the tests: `seats` (seat number to that seat's keys in the replay
// notation, as the teacher has them), `shown` (seat to what its thumbnail shows: the script's
// length drawn, phase, sides, ended), `offline` (seat to true while marked; `marks`: why and
// when, below), `refused` (counts
// by reason), `duplicates`, `applied`, `caughtUp` (the stream read to its end once), `state`,
// `renders` and `rendersFromStart` (thumbnails drawn, and of them those run from the start),
// `joinAddress` and `joinStart` (where the join address opens: menu, moment, or "too long" for
// a moment whose address no QR code shown holds); and the tools' (teacher-tools.js): `view`
// ('grid', 'big', 'compare'), `big`, `chosen`, `compare`, `kept`, `keptPictures`, `plan`.
const record = {
  state: 'starting', seats: {}, shown: {}, offline: {}, marks: {}, quietMs: QUIET_MS, refused: { bad: 0, notation: 0, order: 0, length: 0, pupil: 0 },
  duplicates: 0, applied: 0, caughtUp: false, consumers: {}, readings: {}, consumerNames: {}, frames: 0, renders: 0, rendersFromStart: 0, renderMs: 0, joinAddress: '',
};
window.gaikaku = record;
// With &trace in the address (bench/class/): every thumbnail drawn, [seat, length, epoch ms].
if (/(^#|&)trace(&|$)/.test(location.hash)) record.trace = [];

function hashPart(name) {
  for (const part of location.hash.slice(1).split('&')) {
    if (part.startsWith(`${name}=`)) return decodeURIComponent(part.slice(name.length + 1));
  }
  return '';
}

// ---- The thumbnails' core ----

let core = null, scriptAt = 0, scriptRoom = 0, frameAt = 0, infoAt = 0, colours = null;
async function loadCore() {
  core = await window.createThumbs();
  tools.coreLoaded(core);
  frameAt = core._malloc(WIDTH * HEIGHT);
  infoAt = core._malloc(16);
  const paletteAt = core._malloc(48);
  core._gaikaku_thumb_palette(paletteAt);
  colours = new Uint32Array(16);
  const view = new DataView(new ArrayBuffer(4));
  for (let i = 0; i < 16; i++) {
    const [r, g, b] = core.HEAPU8.subarray(paletteAt + 3 * i, paletteAt + 3 * i + 3);
    view.setUint8(0, r); view.setUint8(1, g); view.setUint8(2, b); view.setUint8(3, 255);
    colours[i] = view.getUint32(0, true);
  }
}
const encoder = new TextEncoder();
function putScript(script) {
  if (script.length + 1 > scriptRoom) {
    if (scriptAt) core._free(scriptAt);
    scriptRoom = Math.max(4096, 2 * script.length + 1);
    scriptAt = core._malloc(scriptRoom);
  }
  return encoder.encodeInto(script, core.HEAPU8.subarray(scriptAt, scriptAt + scriptRoom)).written;
}
function validNotation(script) {
  const length = putScript(script);  // may move the script's room
  return core._gaikaku_thumb_check(scriptAt, length) === 0;
}

// ---- The seats ----

const grid = document.getElementById('seats');
const pupils = new Map();  // pupil id -> { seat, run, n, script, heard, on }
const tiles = new Map();   // seat -> { figure, canvas, context, image, caption, drawn, dirtySince }
// The teacher's tools (大きく映す, くらべる, keeping a moment, the seat plan): teacher-tools.js.
const tools = startTools(record, tiles);

function tile(seat) {
  let found = tiles.get(seat);
  if (found) return found;
  const figure = document.createElement('figure');
  figure.dataset.seat = String(seat);
  const canvas = document.createElement('canvas');
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  const caption = document.createElement('figcaption');
  figure.append(canvas, caption);
  const context = canvas.getContext('2d', { alpha: false });
  // `run`: the seat's run in the core, which goes on from where the last drawing ended.
  found = { figure, canvas, context, image: context.createImageData(WIDTH, HEIGHT), caption, drawn: null, dirtySince: 0, run: 0 };
  tiles.set(seat, found);
  // In seat order.
  const after = [...grid.children].find((other) => Number(other.dataset.seat) > seat);
  grid.insertBefore(figure, after ?? null);
  tools.tileMade(seat, found);
  return found;
}

function caption(seat) {
  const t = tiles.get(seat), shown = record.shown[seat];
  const parts = [`${seat}番`];
  if (shown) {
    if (shown.sides) parts.push(POLYGONS[shown.sides] ?? `${shown.sides}角形`);
    parts.push(shown.ended ? '終了' : PHASES[shown.phase] ?? '');
  }
  if (record.offline[seat]) parts.push('オフライン');
  t.caption.textContent = parts.join(' · ');
  t.figure.classList.toggle('offline', !!record.offline[seat]);
}

function seatOf(pupil, seat) {
  const old = pupil.seat;
  pupil.seat = seat;
  if (old && old !== seat) markDirty(old);
}

function markDirty(seat) {
  const t = tile(seat);
  if (!t.dirtySince) t.dirtySince = performance.now();
}

// The pupil that speaks for a seat: the one heard from last.
const seatPupil = new Map();

// Counts a refused message, and keeps the last one's reason and start for anyone looking.
function refuse(reason, text) {
  record.refused[reason] += 1;
  record.lastRefused = { reason, text: text.slice(0, 200) };
  if (!record.firstRefused) record.firstRefused = record.lastRefused;
}

function takeKeys(pupilId, text) {
  const m = readKeys(text);
  if (m.refused) return refuse(m.refused, text);
  let pupil = pupils.get(pupilId);
  if (!pupil) {
    pupil = { seat: m.seat, run: '', n: 0, script: '', heard: 0, on: true };
    pupils.set(pupilId, pupil);
  }
  const outcome = applyKeys(pupil, m, validNotation);
  if (outcome === 'duplicate') return void (record.duplicates += 1);
  if (outcome !== 'applied') return refuse(outcome, text);
  record.applied += 1;
  seatOf(pupil, m.seat);
  seatPupil.set(m.seat, pupilId);
  record.seats[m.seat] = pupil.script;
  heard(pupilId, true);
  markDirty(m.seat);
}

function heard(pupilId, on, at = Date.now()) {
  const pupil = pupils.get(pupilId);
  if (!pupil) return;
  pupil.heard = Math.max(pupil.heard, at);
  pupil.on = on;
  updateOffline();
}

// Marks each seat offline whose pupil said it left or has been quiet past QUIET_MS, and keeps in
// `record.marks` why and when (seat to { why: 'said' or 'quiet', at, heard: its pupil's last word,
// epoch ms }).
function updateOffline() {
  const now = Date.now();
  for (const [seat, pupilId] of seatPupil) {
    const pupil = pupils.get(pupilId);
    const offline = !pupil.on || now - pupil.heard > QUIET_MS;
    if (offline !== !!record.offline[seat]) {
      if (offline) {
        record.offline[seat] = true;
        record.marks[seat] = { why: pupil.on ? 'quiet' : 'said', at: now, heard: pupil.heard };
      } else {
        delete record.offline[seat];
        delete record.marks[seat];
      }
      caption(seat);
    }
  }
}

// Redraws the seats whose script changed, oldest change first, within the frame's budget.
function drawSome() {
  record.frames += 1;
  const started = performance.now();
  const waiting = [...tiles.entries()].filter(([, t]) => t.dirtySince).sort((a, b) => a[1].dirtySince - b[1].dirtySince);
  for (const [seat, t] of waiting) {
    if (performance.now() - started > FRAME_BUDGET_MS) break;
    t.dirtySince = 0;
    const script = record.seats[seat] ?? '';
    if (t.drawn === script) continue;
    const length = putScript(script);
    const before = performance.now();
    if (!t.run) t.run = core._gaikaku_thumb_seat_new();
    const result = t.run ? core._gaikaku_thumb_seat_run(t.run, scriptAt, length, frameAt, infoAt) : -1;
    record.renders += 1;
    record.renderMs += performance.now() - before;
    if (result !== 0) continue;  // checked when applied: cannot happen but for memory
    const pixels = new Uint32Array(t.image.data.buffer);
    const frame = core.HEAPU8.subarray(frameAt, frameAt + WIDTH * HEIGHT);
    for (let i = 0; i < frame.length; i++) pixels[i] = colours[frame[i] & 15];
    t.context.putImageData(t.image, 0, 0);
    const info = core.HEAP32.subarray(infoAt >> 2, (infoAt >> 2) + 4);
    if (info[3] === 1) record.rendersFromStart += 1;
    t.drawn = script;
    if (record.trace) record.trace.push([seat, script.length, performance.timeOrigin + performance.now()]);
    record.shown[seat] = { length: script.length, phase: info[0], sides: info[1], ended: info[2] === 1 };
    caption(seat);
    tools.seatDrawn(seat);
  }
  requestAnimationFrame(drawSome);
}

// ---- The join address and its QR code ----

// The largest QR code shown, as on the site's page: version 20 (97 modules a side).
const LARGEST_VERSION = 20;
const START_TEXTS = {
  menu: 'メニューから始まります。',
  moment: 'この場面から始まります。',
  'too long': 'この場面のリンクは QR コードには長すぎるため、メニューから始まります。',
};

// The code of `text`, or null where it needs a version past LARGEST_VERSION.
function encode(text) {
  const qr = window.qrcode(0, 'M');
  qr.addData(text);
  try {
    qr.make();
  } catch {
    return null;  // longer than any QR code holds
  }
  return (qr.getModuleCount() - 17) / 4 <= LARGEST_VERSION ? qr : null;
}

// The site's address with the class, and the prepared moment (`keys=` in the teacher's address,
// the key script of the moment the pupils open at) where there is one and its code fits.
function showJoin(code) {
  const site = new URL('../', location.href).href.split('#')[0] + `#class=${code}`;
  const moment = hashPart('keys');
  const script = document.createElement('script');
  script.src = '../qrcode.js';  // the site's own encoder
  script.onload = () => {
    const withMoment = moment ? `${site}&keys=${encodeURIComponent(moment)}` : '';
    let qr = withMoment ? encode(withMoment) : null;
    const address = qr ? withMoment : site;
    qr = qr ?? encode(address);
    record.joinStart = !moment ? 'menu' : qr && address === withMoment ? 'moment' : 'too long';
    record.joinAddress = address;
    document.getElementById('join-address').textContent = address;
    document.getElementById('join-start').textContent = START_TEXTS[record.joinStart];
    const count = qr.getModuleCount(), cell = 4, quiet = 4, size = (count + 2 * quiet) * cell;
    const canvas = document.getElementById('join-code');
    canvas.width = size;
    canvas.height = size;
    const context = canvas.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, size, size);
    context.fillStyle = '#000';
    for (let row = 0; row < count; row++) {
      for (let column = 0; column < count; column++) {
        if (qr.isDark(row, column)) context.fillRect((column + quiet) * cell, (row + quiet) * cell, cell, cell);
      }
    }
  };
  document.head.appendChild(script);
}

// ---- The broker ----

// The broker's WebSocket address, or several (a cluster's nodes, any of which will do), from
// `nats=` in the address (comma-separated) or class.json's `nats` (a string or a list).
async function brokerAddress() {
  const given = hashPart('nats').split(',').filter((address) => /^wss?:\/\//.test(address));
  if (given.length) return given;
  const answer = await fetch('../class.json', { cache: 'no-store' });
  return (await answer.json()).nats;
}

// A stream read from its start in order (reading.js: a consumer lost with its cluster node is
// made anew from the message after the last taken); `record.consumers` counts the consumers
// made for each stream, `record.readings` keeps each reading's last notes, and
// `record.consumerNames` the name of the consumer each now reads.
function readStream(js, stream, options, take) {
  record.consumers[stream] = 0;
  const notes = record.readings[stream] = [];
  const reading = readInOrder(js, stream, options, (m) => {
    const pupilId = m.subject.split('.')[2];
    if (!PUPIL.test(pupilId)) {
      record.refused.pupil += 1;
    } else {
      take(pupilId, m);
    }
    if (stream === 'KEYS' && m.info.pending === 0) record.caughtUp = true;
  }, { note: (text) => {
    record.consumers[stream] = reading.made;
    notes.splice(0, notes.length - 11, text);
  } });
  Object.defineProperty(record.consumerNames, stream, { get: () => reading.consumer?.name, enumerable: true });
}

async function start() {
  const code = hashPart('class'), key = hashPart('key');
  if (!CODE.test(code)) {
    record.state = 'no class';
    return;
  }
  showJoin(code);
  await loadCore();
  requestAnimationFrame(drawSome);
  setInterval(updateOffline, 1000);
  const connection = await wsconnect({
    servers: await brokerAddress(), user: teacherUser(code), pass: key, inboxPrefix: teacherInbox(code),
    maxReconnectAttempts: -1, reconnectTimeWait: 1000,
  });
  record.state = 'online';
  (async () => {
    for await (const s of connection.status()) {
      if (s.type === 'disconnect') record.state = 'offline';
      if (s.type === 'reconnect') record.state = 'online';
    }
  })();
  const stop = classStop(connection, code, record);
  const js = jetstream(connection);
  const keysSubject = `gaikaku.${code}.*.keys`;
  // An empty stream has nothing to catch up with.
  const info = await (await js.streams.get('KEYS')).info();
  if (info.state.messages === 0) record.caughtUp = true;
  readStream(js, 'KEYS', { filter_subjects: keysSubject }, (pupilId, m) => takeKeys(pupilId, m.string()));
  readStream(js, 'PRESENCE', { filter_subjects: `gaikaku.${code}.*.presence`, deliver_policy: 'last_per_subject' },
    (pupilId, m) => {
      const p = readPresence(m.string());
      if (!p) return void (record.refused.bad += 1);
      stop.heard();
      heard(pupilId, p.on, Math.min(Date.now(), Math.floor(m.info.timestampNanos / 1e6)));
    });
}

start().catch((error) => {
  record.state = 'failed';
  record.error = String(error);
});
