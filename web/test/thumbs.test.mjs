// The teacher page's thumbnail core in node: a seat's run that goes on from where its script ran
// out gives, at every batch, the replay tool's picture of the script so far (and the same phase,
// polygon and end as a run from the start), with drags, history steps and menu taps cut at any
// batch's end; it starts again only when a batch rewrote what was drawn or another script came.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { HEIGHT, WIDTH, randomSource, replayFrame } from './helpers.mjs';

const classFiles = resolve(process.env.GAIKAKU_CLASS_FILES ?? join(dirname(fileURLToPath(import.meta.url)), '../../build/web/class'));
const createThumbs = createRequire(import.meta.url)(join(classFiles, 'gaikaku-thumbs.js'));
const core = await createThumbs();
const SIZE = WIDTH * HEIGHT, ROOM = 1 << 20;
const frames = [core._malloc(SIZE), core._malloc(SIZE)], infos = [core._malloc(16), core._malloc(16)];
const scriptAt = core._malloc(ROOM);
const encoder = new TextEncoder();

function put(script) {
  return encoder.encodeInto(script, core.HEAPU8.subarray(scriptAt, scriptAt + ROOM)).written;
}
const picture = (i) => core.HEAPU8.slice(frames[i], frames[i] + SIZE);
const info = (i) => [...core.HEAP32.subarray(infos[i] >> 2, (infos[i] >> 2) + 4)];

// Runs `script` on `seat` and from the start; both must agree. Returns the seat's picture and
// whether its run started from the program's start.
function runBoth(seat, script) {
  const length = put(script);
  assert.equal(core._gaikaku_thumb_seat_run(seat, scriptAt, length, frames[0], infos[0]), 0, `seat run of ${script}`);
  assert.equal(core._gaikaku_thumb_run(scriptAt, length, frames[1], infos[1]), 0, `run of ${script}`);
  const [grown, whole] = [info(0), info(1)];
  assert.deepEqual(grown.slice(0, 3), whole.slice(0, 3), `phase, sides, end after ${script}`);
  assert.ok(Buffer.from(picture(0)).equals(Buffer.from(picture(1))), `the picture after ${script}`);
  return { frame: picture(0), fromStart: grown[3] === 1 };
}

const KEYS = ['{right}', '{left}', '{up}', '{down}', '6', '4', '8', '2', 'a', 'z'];
const EVERYTHING = [...KEYS, '1', '1', '0', '3', '{back}', '{forward}', '{shape}', '(12)', '{cancel}', '{leave}',
  '{press 320,200}', '{move 330,210}', '{move 420,90}', '{release 420,90}', '{press 180,120}', '{move 260,330}',
  '{release 262,331}', '{press 250,150}{release 250,150}', '{press 100,150}{release 100,150}'];

// Batches of a pupil's script: each appends one to six items drawn from `items`; with `rewrite`,
// now and then a batch keeps only part of the script (as a batch's `at` may) and appends.
function batches(seed, items, count, rewrite) {
  const random = randomSource(seed);
  const out = [];
  let script = String(2 + Math.floor(random() * 4));
  for (let n = 0; n < count; n++) {
    let rewrote = false;
    if (rewrite && n > 0 && random() < 0.15) {
      const cut = script.lastIndexOf('}', script.length - 2);
      if (cut > 0) { script = script.slice(0, cut + 1); rewrote = true; }
    }
    const add = 1 + Math.floor(random() * 6);
    for (let k = 0; k < add; k++) script += items[Math.floor(random() * items.length)];
    out.push({ script, rewrote });
  }
  return out;
}

describe('a seat\'s thumbnail goes on from where it was drawn', () => {
  const cases = [
    { name: 'keys only, every batch goes on', seed: 1, items: KEYS, count: 60, rewrite: false, starts: 1 },
    { name: 'drags, steps, taps and the end cut at batch ends', seed: 2, items: EVERYTHING, count: 80, rewrite: false },
    { name: 'the same, another pupil', seed: 3, items: EVERYTHING, count: 80, rewrite: false },
    { name: 'batches that rewrite what was drawn start again', seed: 4, items: EVERYTHING, count: 80, rewrite: true },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const seat = core._gaikaku_thumb_seat_new();
      try {
        let starts = 0, previous = '';
        for (const [n, b] of batches(c.seed, c.items, c.count, c.rewrite).entries()) {
          const { frame, fromStart } = runBoth(seat, b.script);
          if (fromStart) starts += 1;
          // A script that only grew goes on, unless a drag was under way where the last ran out.
          if (b.rewrote || !b.script.startsWith(previous)) assert.ok(fromStart, `batch ${n} rewrote: a run from the start`);
          if (!c.items.some((item) => item.includes('press')) && n > 0) assert.ok(!fromStart, `batch ${n} goes on`);
          previous = b.script;
          // Every eighth against the replay tool itself.
          if (n % 8 === 7) assert.ok(Buffer.from(frame).equals(Buffer.from(replayFrame(b.script))), `the replay's picture of ${b.script}`);
        }
        if (c.starts !== undefined) assert.equal(starts, c.starts);
        else assert.ok(starts < c.count / 2, `${starts} of ${c.count} batches from the start`);
      } finally {
        core._gaikaku_thumb_seat_free(seat);
      }
    });
  }

  it('another script on the seat starts again', () => {
    const seat = core._gaikaku_thumb_seat_new();
    try {
      assert.ok(runBoth(seat, '3{right}{right}').fromStart);
      assert.ok(!runBoth(seat, '3{right}{right}{up}').fromStart);
      assert.ok(runBoth(seat, '4{left}').fromStart);
      assert.ok(runBoth(seat, '').fromStart);
    } finally {
      core._gaikaku_thumb_seat_free(seat);
    }
  });
});
