// A class larger than one school's server (docs/cluster.md): the class's streams kept three
// times over in a city's cluster of three nats-server nodes, the pupils reaching the school's
// server, a leaf node of the cluster, and the teacher reading through a node of the city. One
// city node (the one the school's link is on, holding the keys stream's leader and the teacher's
// consumer) is killed and started again while the pupils type: the teacher, checking each batch
// as its page does (readKeys, applyKeys), still has every pupil's script whole and in order.
import assert from 'node:assert/strict';
import { describe } from 'node:test';

import { jetstream, jetstreamManager } from '@nats-io/jetstream';

import { connectAs, simulatedPupil } from './class-parts.mjs';
import { accountOf, keysCluster, startCityAndSchool, startTyping, waitUntil } from './cluster-parts.mjs';
import { engine, test } from './helpers.mjs';
import { classStreams } from '../class/nats-config.mjs';
import { readInOrder } from '../class/reading.js';
import { applyKeys, readKeys } from '../class/wire.js';

const PUPILS = 6;
const RATE = 5;  // keys a second, each pupil
const MOST_KEYS = 600;  // a pupil's most keys (two minutes at RATE): the typing loop's bound
const WAIT = 90000;
const sum = (numbers) => numbers.reduce((a, b) => a + b, 0);

// The teacher's reading of a class, in node: the KEYS stream read in order as the teacher's page
// reads it (web/class/reading.js: a new consumer from the message after the last taken when the
// one read is lost with its node), each message taken as the page takes it (wire.js). The
// notation itself is not parsed here (the page asks the core); the scripts are compared with the
// pupils' own at the end instead.
async function readingTeacher(servers, { code, teacherKey }) {
  const connection = await connectAs(servers, code, teacherKey);
  const js = jetstream(connection);
  const pupils = new Map();  // pupil id to { run, n, script }
  const refused = [];
  const events = [];  // the consumers' notifications, in order (the last 40)
  let duplicates = 0;
  const take = (m) => {
    const pupil = m.subject.split('.')[2];
    const keys = readKeys(m.string());
    if (keys.refused) return void refused.push(keys.refused);
    if (!pupils.has(pupil)) pupils.set(pupil, { run: '', n: 0, script: '' });
    const outcome = applyKeys(pupils.get(pupil), keys, () => true);
    if (outcome === 'duplicate') duplicates += 1;
    else if (outcome !== 'applied') refused.push(outcome);
  };
  const note = (event) => events.splice(0, events.length - 39, event);
  const reading = readInOrder(js, 'KEYS', { filter_subjects: `gaikaku.${code}.*.keys` }, take, { note });
  return {
    refused,
    events,
    get duplicates() { return duplicates; },
    get consumers() { return reading.made; },
    script: (pupil) => pupils.get(pupil)?.script ?? '',
    // The name of the consumer now read (the client's own recovery may have renamed it).
    consumerName: async () => (await reading.consumer.info(true)).name,
    // A new consumer from the message after the last taken, the old one removed.
    renew: () => reading.renew(),
    async close() {
      await reading.stop();
      await connection.close();
    },
  };
}

describe('a city\'s cluster and a school\'s leaf', { skip: engine.name !== 'chromium' && 'needs no browser: run once, with chromium' }, () => {
  test('pupils on the school\'s leaf, the teacher on a city node: a city node killed and started again loses no key', async (t) => {
    const parts = await startCityAndSchool(1);
    const [theClass] = parts.classes;
    const { code, teacherKey } = theClass;
    let teacher = null;
    const detail = () => `the teacher's consumers: ${teacher?.events.join(', ')}\n${parts.logs()}`;
    let admin = null, typing = null;
    const pupils = [];
    try {
      // The class's streams, three copies each, made as the class server makes them (through the
      // teacher's user), and held by all three nodes by the cluster's word.
      admin = await connectAs(parts.cityServers(0), code, teacherKey);
      const manager = await jetstreamManager(admin);
      for (const stream of classStreams(code)) await manager.streams.add({ ...stream, num_replicas: 3 });
      const { cluster, allCurrent, backAmong } = keysCluster(manager);
      await waitUntil(allCurrent, { what: 'KEYS held by three current nodes', timeout: WAIT, detail });

      teacher = await readingTeacher(parts.cityServers(0), theClass);
      for (let seat = 1; seat <= PUPILS; seat++) pupils.push(await simulatedPupil(parts.schoolServers, code, seat));

      typing = startTyping(parts, pupils, { rate: RATE, most: MOST_KEYS, timeout: WAIT, detail });
      const { keysTyped, started } = typing;
      // Every pupil past `lengths` (pupil index to script length) on the teacher.
      const teacherPast = (lengths, what) => waitUntil(() => pupils.every((p, i) => teacher.script(p.pupil).length > lengths[i]),
        { what, timeout: WAIT, detail });
      await teacherPast(pupils.map(() => 20), 'the teacher reading every pupil');

      // The node to kill: the one the school's link is on; the keys stream's leader is moved
      // there first (a leader steps down to another node at random; at least once, so that the
      // teacher's reading also goes through a change of leader), so both go at once.
      const links = await waitUntil(() => parts.schoolLinks(), { what: 'the school\'s link', timeout: WAIT, detail });
      const target = links[accountOf(code)];
      const victim = parts.city.find((node) => node.name === target);
      assert.notEqual(target, 'city-1', 'the school\'s remotes name only the second and third nodes, and the teacher is on the first');
      let stepdowns = 0;
      for (; stepdowns < 30; stepdowns++) {
        const before = (await waitUntil(allCurrent, { what: 'KEYS current on three nodes', timeout: WAIT, detail })).leader;
        if (before === target && stepdowns > 0) break;
        await admin.request('$JS.API.STREAM.LEADER.STEPDOWN.KEYS', '', { timeout: 10000 });
        await waitUntil(async () => { const c = await cluster(); return !!c.leader && c.leader !== before; },
          { what: `a new KEYS leader after ${before} stepped down`, timeout: WAIT, detail });
      }
      assert.equal((await cluster()).leader, target, `the KEYS leader not moved to ${target} in ${stepdowns} step-downs`);
      // The teacher's consumer there too (a new one is placed where the cluster chooses), so the
      // kill takes the stream's leader, the school's link and the teacher's reading at once.
      const consumerOn = async () => (await manager.consumers.info('KEYS', await teacher.consumerName())).cluster?.leader;
      let renewals = 0;
      for (; renewals < 30 && await consumerOn() !== target; renewals++) {
        const before = teacher.consumers;
        teacher.renew();
        await waitUntil(() => teacher.consumers > before, { what: 'the teacher reading through a new consumer', timeout: WAIT, detail });
      }
      assert.equal(await consumerOn(), target, `the teacher's consumer not placed on ${target} in ${renewals} new ones`);
      const consumersAtKill = teacher.consumers;
      const atKill = pupils.map((p) => p.script.length);
      const keysAtKill = sum(keysTyped);
      const killedAt = Date.now();
      await victim.kill('SIGKILL');
      const relinked = await waitUntil(async () => { const l = await parts.schoolLinks(); return l && l[accountOf(code)] !== target && l; },
        { what: `the school relinked to the city without ${target}`, timeout: WAIT, detail });
      const newLeader = await waitUntil(async () => { const c = await cluster(); return c.leader && c.leader !== target && c.leader; },
        { what: `a KEYS leader other than the killed ${target}`, timeout: WAIT, detail });
      await teacherPast(atKill, `the teacher reading keys typed after ${target} was killed`);
      assert.ok(teacher.consumers > consumersAtKill, 'the teacher read on without a new consumer: its consumer was not lost');

      const atRestart = pupils.map((p) => p.script.length);
      const keysAtRestart = sum(keysTyped);
      const awayMs = Date.now() - killedAt;
      victim.start();
      await victim.healthy(WAIT);
      await waitUntil(() => backAmong(target),
        { what: `${target} back among KEYS's current replicas`, timeout: WAIT, detail });
      await teacherPast(atRestart, `the teacher reading keys typed after ${target} was started again`);

      await typing.stop();
      typing = null;
      // A batch acknowledged and then lost by the cluster is not sent again by its pupil: the
      // pupil's next batch would be refused as out of order, and the script would stay short.
      await waitUntil(() => pupils.every((p) => teacher.script(p.pupil) === p.script),
        { what: 'every pupil\'s script whole on the teacher', timeout: WAIT, detail });
      assert.deepEqual(teacher.refused, [], 'the teacher refused batches');
      t.diagnostic(`${PUPILS} pupils, ${sum(keysTyped)} keys typed in ${((Date.now() - started) / 1000).toFixed(1)} s; ` +
        `${target} killed holding the school's link, the KEYS leader (${stepdowns} step-downs) and the teacher's consumer ` +
        `(${renewals} made anew to place it; ${teacher.consumers} made in all), ` +
        `the school relinked to ${relinked[accountOf(code)]}, the new leader ${newLeader}; ` +
        `batches sent again: ${teacher.duplicates} arrived twice; ${keysAtRestart - keysAtKill} keys typed in the ` +
        `${(awayMs / 1000).toFixed(1)} s ${target} was away`);
    } finally {
      await typing?.stop().catch(() => {});
      await Promise.all(pupils.map((p) => p.close().catch(() => {})));
      await teacher?.close().catch(() => {});
      await admin?.close().catch(() => {});
      await parts.stop();
    }
  });
});
