// The pupil's unsent keys kept on the device (web/class/kept.js), in node: the cutting of a long
// change at the notation's item ends, the batches of what was kept taken by the teacher's rule
// (wire.js applyKeys) to exactly the pupil's script, and the bound on what is kept.
import assert from 'node:assert/strict';
import { beforeEach, describe, test } from 'node:test';

import { KEPT_MAX, afterPiece, cutPoint, keptItem, nextPiece, pieceOf, readKept, unsent, writeKept } from '../class/kept.js';
import { MAX_BATCH, applyKeys, nextBatch } from '../class/wire.js';
import { engine, randomSource } from './helpers.mjs';

const once = { skip: engine.name !== 'chromium' && 'needs no browser: run once, with chromium' };

// A device's localStorage, as the page has it (with a quota), for kept.js in node.
const store = new Map();
let quota = Infinity;
globalThis.localStorage = {
  getItem: (name) => (store.has(name) ? store.get(name) : null),
  setItem: (name, value) => {
    if (value.length > quota) throw new Error('QuotaExceededError');
    store.set(name, String(value));
  },
  removeItem: (name) => store.delete(name),
};

// Whether a script cut there is whole notation: every name closed, every group closed, none
// inside another (what the core's parser asks of a script, as far as the cutting goes).
function whole(script) {
  let grouped = false;
  for (let i = 0; i < script.length; i++) {
    const c = script[i];
    if (c === '{') {
      const close = script.indexOf('}', i + 1);
      if (close < 0) return false;
      i = close;
    } else if (c === '(') {
      if (grouped) return false;
      grouped = true;
    } else if (c === ')') {
      if (!grouped) return false;
      grouped = false;
    }
  }
  return !grouped;
}

describe('a long change is cut after a whole item', once, () => {
  const cases = [
    ['shorter than the most', '2{right}', 10, 8],
    ['exactly the most', '2{right}', 8, 8],
    ['one past the most', '2{right}3', 8, 8],
    ['a name across the end', '23{right}', 5, 2],
    ['a name ending at the end', '23{up}4', 6, 6],
    ['a group across the end', '2(3{up})4', 6, 1],
    ['a group ending at the end', '2(3{up})4', 8, 8],
    ['begun inside a group: cut only after its end', '{up}4)5678', 7, 7],
    ['begun inside a group, its end just in reach', '{up}4)5678', 6, 6],
    ['begun inside a group, no end in reach', '{up}4{up}4)5', 6, 6],
    ['a group beyond the most, begun after the top level', '23(4)', 3, 2],
    ['the named brackets are keys', '{(}{)}{{}}{(}', 12, 10],
    ['no item end in reach', '{move 100,200}', 5, 5],
  ];
  for (const [what, k, most, cut] of cases) {
    test(what, () => assert.equal(cutPoint(k, most), cut, `${k} cut at most ${most}`));
  }
});

// A random session's log: keys, names, pointer groups.
function randomItems(random, count) {
  const items = ['2', '4', '{right}', '{left}', '{up}', '{(}', '{{}', '}', '(1{up})', '({press 10,20}{move 30,40}{release 30,40})',
    '{move 123,456}', '{size 1280,900}'];
  return Array.from({ length: count }, () => items[Math.floor(random() * items.length)]);
}
const randomLog = (random, count) => randomItems(random, count).join('');

// Sends entries as the page does (pieceOf, afterPiece), each batch taken by the teacher's rule;
// `stored` says whether a publish was stored. Returns the teacher's record.
function deliver(entries, teacher, stored = () => true) {
  let left = entries, sends = 0;
  while (left.length) {
    assert.ok(++sends < 10000, 'the entries never ran out');
    const { cut, batch } = pieceOf(left[0]);
    assert.ok(batch.k.length <= MAX_BATCH, `a batch of ${batch.k.length}`);
    if (!stored()) continue;
    const { r, n } = left[0];
    const result = applyKeys(teacher, { run: r, n, at: batch.at, k: batch.k }, whole);
    assert.equal(result, 'applied', `batch ${n} of run ${r} at ${batch.at}`);
    left = afterPiece(left, cut);
  }
  return teacher;
}

describe('what was kept reaches the teacher whole', once, () => {
  const seeds = [1, 2, 3, 4, 5, 6];
  for (const seed of seeds) {
    test(`a run left part sent, part on its way (seed ${seed})`, () => {
      const random = randomSource(seed);
      const items = randomItems(random, 400 + Math.floor(random() * 3000));
      const now = items.join('');
      // What the teacher has: some batches of the run (nextPiece, as the page cuts them).
      const teacher = { run: '', n: 0, script: '' };
      let sent = '', n = 0;
      const early = items.slice(0, Math.floor(random() * items.length)).join('');
      for (let batch; (batch = nextPiece(sent, early)) && n < 3;) {
        n += 1;
        assert.equal(applyKeys(teacher, { run: 'r1', n, at: batch.at, k: batch.k }, whole), 'applied');
        sent = sent.slice(0, batch.at) + batch.k;
      }
      // A batch on its way (stored or not: it is sent again with its number), then the rest.
      const flight = nextPiece(sent, now);
      const inFlight = flight && { n: n + 1, batch: flight, script: sent.slice(0, flight.at) + flight.k };
      const entries = unsent({ seat: 3, run: 'r1', n, sent, inFlight, now });
      if (inFlight && random() < 0.5) applyKeys(teacher, { run: 'r1', n: n + 1, at: flight.at, k: flight.k }, whole);
      // Kept and read back, as a reloaded page reads them.
      assert.equal(writeKept(keptItem('c0de', 'p'), entries), true);
      const kept = readKept(keptItem('c0de', 'p'));
      assert.deepEqual(kept, entries);
      // Every batch taken once: a batch already stored is the teacher's duplicate, not applied twice.
      let left = kept;
      while (left.length) {
        const { cut, batch } = pieceOf(left[0]);
        const result = applyKeys(teacher, { run: left[0].r, n: left[0].n, at: batch.at, k: batch.k }, whole);
        assert.ok(result === 'applied' || result === 'duplicate', result);
        left = afterPiece(left, cut);
      }
      assert.equal(teacher.script, now);
    });
  }

  test('a run longer than a batch, a log that rewrote its last group, and two runs kept one after the other', () => {
    const random = randomSource(9);
    const first = randomLog(random, 6000);
    assert.ok(first.length > 4 * MAX_BATCH);
    const rewritten = `${first}({press 1,2}{move 3,4})`;
    const teacher = { run: '', n: 0, script: '' };
    const sent = `${first}({press 1,2})`;
    assert.equal(applyKeys(teacher, { run: 'r1', n: 1, at: 0, k: sent.slice(0, nextPiece('', sent).k.length) }, whole), 'applied');
    // The teacher has batch 1 only; the rest of `sent` and the rewrite are kept.
    const entries = [...unsent({ seat: 3, run: 'r1', n: 1, sent: teacher.script, inFlight: null, now: rewritten }),
      ...unsent({ seat: 3, run: 'r2', n: 0, sent: '', inFlight: null, now: '3{up}' })];
    deliver(entries.slice(0, 1), teacher);
    assert.equal(teacher.script, rewritten);
    deliver(entries.slice(1), teacher);
    assert.deepEqual([teacher.run, teacher.script], ['r2', '3{up}']);
  });

  test('nothing left: nothing kept', () => {
    assert.deepEqual(unsent({ seat: 1, run: 'r', n: 2, sent: '2{up}', inFlight: null, now: '2{up}' }), []);
    // A log that only shrank still sends a batch (keep fewer characters, append none).
    assert.deepEqual(unsent({ seat: 1, run: 'r', n: 2, sent: '2(1{up})', inFlight: null, now: '2' }),
      [{ s: 1, r: 'r', n: 3, at: 1, k: '', whole: false }]);
    assert.equal(nextBatch('2', '2'), null);
  });
});

describe('what is kept is bounded', once, () => {
  const item = keptItem('c0de', 'pupil');
  const entry = (length) => ({ s: 1, r: 'r', n: 1, at: 0, k: '2'.repeat(length), whole: false });
  beforeEach(() => {
    store.clear();
    quota = Infinity;
  });
  test('up to KEPT_MAX characters kept; one past it keeps what was there', () => {
    assert.equal(writeKept(item, [entry(10)]), true);
    assert.equal(writeKept(item, [entry(KEPT_MAX - 1), entry(1)]), true);
    assert.equal(readKept(item).length, 2);
    assert.equal(writeKept(item, [entry(KEPT_MAX), entry(1)]), false);
    assert.deepEqual(readKept(item).map((e) => e.k.length), [KEPT_MAX - 1, 1]);
    assert.equal(writeKept(item, []), true);
    assert.equal(store.has(item), false, 'nothing left unsent: the item removed');
  });
  test('a device that refuses keeps what was there', () => {
    assert.equal(writeKept(item, [entry(10)]), true);
    quota = 100;
    assert.equal(writeKept(item, [entry(200)]), false);
    assert.equal(readKept(item)[0].k.length, 10);
  });
  test('an item not of ours reads as nothing', () => {
    for (const text of ['{{', '{"runs":3}', '{"runs":[{"s":1}]}', 'null']) {
      store.set(item, text);
      assert.deepEqual(readKept(item), [], text);
    }
  });
});
