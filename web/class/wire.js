// The class's messages, as the pupils send them and the teacher checks them (docs/class.md):
// one rule for the pupil's page, the teacher's page and the tests' simulated pupils.

// The most characters of a pupil's script the teacher keeps (a lesson's whole log is far less).
export const MAX_SCRIPT = 1 << 20;
// The most characters one keys message carries; a longer change goes in several.
export const MAX_BATCH = 8192;
// The highest seat number (出席番号).
export const MAX_SEAT = 99;

export const subjects = (code, pupil) => ({
  keys: `gaikaku.${code}.${pupil}.keys`,
  presence: `gaikaku.${code}.${pupil}.presence`,
});

export const pupilUser = (code) => `pupil-${code}`;
export const teacherUser = (code) => `teacher-${code}`;
// The teacher's replies (its JetStream consumers' deliveries among them) come under an inbox of
// its own, which the pupils may not subscribe to; the pupils' replies (their publish acks, which
// carry no keys) come under the usual _INBOX.
export const teacherInbox = (code) => `_TEACHER_${code}`;

export const CODE = /^[a-z2-9]{4,32}$/;
export const PUPIL = /^[0-9a-f]{32}$/;
const RUN = /^[0-9a-z]{1,16}$/;
// Printable ASCII: the only characters of the notation.
const NOTATION_CHARACTERS = /^[\x20-\x7e]*$/;

// A random pupil id: 128 bits as 32 hexadecimal digits.
export function newPupilId() {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A run's id: the time it started (base 36) and a random part, so a pupil's later run differs.
export function newRunId() {
  const random = crypto.getRandomValues(new Uint32Array(1))[0].toString(36);
  return (Date.now().toString(36) + random).slice(0, 16);
}

// The batch that brings the script `sent` to `now`: keep the first `at` characters, then
// append `k` (a window's log may rewrite the group it is still collecting). At most MAX_BATCH
// characters; null when nothing changed.
export function nextBatch(sent, now) {
  if (sent === now) return null;
  let at = 0;
  const most = Math.min(sent.length, now.length);
  while (at < most && sent.charCodeAt(at) === now.charCodeAt(at)) at++;
  return { at, k: now.slice(at, at + MAX_BATCH) };
}

// The message of batch `n` of run `r` by the pupil at `seat`.
export function keysMessage(seat, r, n, batch) {
  return JSON.stringify({ v: 1, s: seat, r, n, at: batch.at, k: batch.k });
}

export function presenceMessage(seat, r, on) {
  return JSON.stringify({ v: 1, s: seat, r, on });
}

const isSeat = (s) => Number.isInteger(s) && s >= 1 && s <= MAX_SEAT;

// A keys message's fields, or the reason it is refused ('bad': not a message of ours).
export function readKeys(text) {
  let m;
  try {
    m = JSON.parse(text);
  } catch {
    return { refused: 'bad' };
  }
  if (!m || typeof m !== 'object' || m.v !== 1 || !isSeat(m.s) || typeof m.r !== 'string' || !RUN.test(m.r) ||
      !Number.isInteger(m.n) || m.n < 1 || !Number.isInteger(m.at) || m.at < 0 || typeof m.k !== 'string' ||
      m.k.length > MAX_BATCH) {
    return { refused: 'bad' };
  }
  if (!NOTATION_CHARACTERS.test(m.k)) return { refused: 'notation' };
  return { seat: m.s, run: m.r, n: m.n, at: m.at, k: m.k };
}

export function readPresence(text) {
  let m;
  try {
    m = JSON.parse(text);
  } catch {
    return null;
  }
  if (!m || typeof m !== 'object' || m.v !== 1 || !isSeat(m.s) || typeof m.r !== 'string' || !RUN.test(m.r) ||
      typeof m.on !== 'boolean') return null;
  return { seat: m.s, run: m.r, on: m.on };
}

// Applies a keys message to a pupil's record { run, n, script }: 'applied', 'duplicate' (a batch
// already applied, sent again), or the reason it is refused: 'order' (not the batch after the
// last), 'length' (the script would grow past MAX_SCRIPT). `check(script)` says whether a whole
// script is valid notation ('notation' if not). The record changes only when applied.
export function applyKeys(record, m, check) {
  const sameRun = record.run === m.run;
  if (sameRun && m.n <= record.n) return 'duplicate';
  if (sameRun ? m.n !== record.n + 1 : m.n !== 1 || m.at !== 0) return 'order';
  const base = sameRun ? record.script : '';
  if (m.at > base.length) return 'order';
  const script = base.slice(0, m.at) + m.k;
  if (script.length > MAX_SCRIPT) return 'length';
  if (!check(script)) return 'notation';
  record.run = m.run;
  record.n = m.n;
  record.script = script;
  return 'applied';
}

// The teacher's word to the whole class, on gaikaku.CODE.teacher (only the teacher may publish
// there): { v, stop: true, hold } stops the class for `hold` ms unless said again before then;
// { v, stop: false } lets it go on.
export const teacherSubject = (code) => `gaikaku.${code}.teacher`;
// The teacher says "stopped" again at least this often; a pupil not told again within the hold
// goes on by itself (the teacher's page closed, say).
export const STOP_REPEAT_MS = 2000;
export const STOP_HOLD_MS = 15000;
// The holds a pupil takes: shorter ones would lapse between two words, longer ones would keep a
// class stopped long after its teacher's page has gone.
export const MIN_STOP_HOLD_MS = 1000;
export const MAX_STOP_HOLD_MS = 60000;

export function teacherMessage(stop, hold = STOP_HOLD_MS) {
  return JSON.stringify(stop ? { v: 1, stop: true, hold } : { v: 1, stop: false });
}

// A teacher's message: { stop, hold }, or null where it is not one of ours.
export function readTeacher(text) {
  let m;
  try {
    m = JSON.parse(text);
  } catch {
    return null;
  }
  if (!m || typeof m !== 'object' || m.v !== 1 || typeof m.stop !== 'boolean') return null;
  if (!m.stop) return { stop: false, hold: 0 };
  if (!Number.isInteger(m.hold) || m.hold < MIN_STOP_HOLD_MS || m.hold > MAX_STOP_HOLD_MS) return null;
  return { stop: true, hold: m.hold };
}
