// The part of a pupil's run not yet stored by the broker, kept in the device's localStorage (one
// item per class and pupil) so that a page reloaded offline still sends it once the network is
// back; and the cutting of a long change into batches at the notation's item boundaries.
import { MAX_BATCH, nextBatch } from './wire.js';

// The most characters of unsent keys kept on the device (as UTF-16, about 512 KB of the origin's
// 5 MB or more): a lesson's hour of keys typed offline is far less. Past it the kept part stops
// growing, so a reload then sends the run as it was when it last fitted.
export const KEPT_MAX = 1 << 18;

export const keptItem = (code, pupil) => `gaikaku-class-unsent-${code}-${pupil}`;

// Where to cut `k` (the script's characters from a batch's `at` on) to send at most `most` of
// them: after a whole key, name or group, so that the teacher's script stays valid notation at
// every batch. A `k` that starts inside a group (a batch rewriting the group being collected) is
// cut only after that group's ')'. All of `k` where it fits; `most` where no item end fits.
export function cutPoint(k, most = MAX_BATCH) {
  if (k.length <= most) return k.length;
  let cut = 0, unsure = 0, grouped = null;  // grouped: inside a group there (null: not yet known)
  for (let i = 0; i < k.length;) {
    const c = k[i];
    let end = i + 1;
    if (c === '{') {
      const close = k.indexOf('}', i + 1);
      end = close < 0 ? k.length : close + 1;
    }
    const inReach = end <= most;
    if (!inReach && grouped !== null) break;  // past the most, and the item ends are known
    if (c === '(') {
      if (grouped === null) cut = unsure;  // the script was at its top level up to here
      grouped = true;
    } else if (c === ')') {
      grouped = false;  // whatever came before was inside this group
      unsure = 0;
    }
    i = end;
    if (inReach && grouped === false) cut = i;
    else if (inReach && grouped === null) unsure = i;
  }
  if (grouped === null) cut = unsure;  // no group at all: every item end is the top level
  return cut || most;
}

// The batch that brings `sent` towards `now`, cut at an item boundary (nextBatch's `at`).
export function nextPiece(sent, now) {
  const batch = nextBatch(sent, now);
  if (!batch) return null;
  const rest = now.slice(batch.at);
  return { at: batch.at, k: rest.slice(0, cutPoint(rest)) };
}

// What is left to store of a run: the batch on its way, sent again as it was (the broker keeps a
// message id once), then all the rest; each { s: seat, r: run, n: first batch, at, k, whole }.
// `whole` entries go in one batch; the others are cut into batches as they are sent.
export function unsent({ seat, run, n, sent, inFlight, now }) {
  const entries = [];
  let base = sent, next = n + 1;
  if (inFlight) {
    entries.push({ s: seat, r: run, n: inFlight.n, at: inFlight.batch.at, k: inFlight.batch.k, whole: true });
    base = inFlight.script;
    next = inFlight.n + 1;
  }
  const batch = nextBatch(base, now);
  if (batch) entries.push({ s: seat, r: run, n: next, at: batch.at, k: now.slice(batch.at), whole: false });
  return entries;
}

const isEntry = (e) => e && Number.isInteger(e.s) && typeof e.r === 'string' && Number.isInteger(e.n) && e.n >= 1 &&
  Number.isInteger(e.at) && e.at >= 0 && typeof e.k === 'string' && typeof e.whole === 'boolean';

// The entries kept by an earlier page of this class and pupil ([] where none or unreadable).
export function readKept(item) {
  try {
    const kept = JSON.parse(localStorage.getItem(item) ?? 'null');
    return Array.isArray(kept?.runs) && kept.runs.every(isEntry) ? kept.runs : [];
  } catch {
    return [];
  }
}

// Keeps `entries` (none: the item removed); false, keeping what was there, when they are past
// KEPT_MAX characters or the device refuses them.
export function writeKept(item, entries) {
  try {
    if (!entries.length) {
      localStorage.removeItem(item);
      return true;
    }
    if (entries.reduce((sum, e) => sum + e.k.length, 0) > KEPT_MAX) return false;
    localStorage.setItem(item, JSON.stringify({ v: 1, runs: entries }));
    return true;
  } catch {
    return false;
  }
}

// The next batch of the first entry, and how far it takes that entry.
export function pieceOf(entry) {
  const cut = entry.whole ? entry.k.length : cutPoint(entry.k);
  return { cut, batch: { at: entry.at, k: entry.k.slice(0, cut) } };
}

// `entries` once the first one's batch of `cut` characters is stored.
export function afterPiece(entries, cut) {
  const [first, ...rest] = entries;
  if (first.whole || cut >= first.k.length) return rest;
  return [{ ...first, n: first.n + 1, at: first.at + cut, k: first.k.slice(cut) }, ...rest];
}
