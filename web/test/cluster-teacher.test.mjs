// The teacher's real page on a city's cluster (docs/cluster.md): the page in Chromium reads the
// class through the city's three nodes (all named in its `nats=`), pupils simulated on the
// school's leaf type, and the node holding the page's KEYS consumer is killed (SIGKILL) and
// started again while they type. The page must read on through a consumer of its own making
// and end with every thumbnail the replay tool's picture of its pupil's keys, nothing refused,
// nothing taken twice.
import assert from 'node:assert/strict';
import { describe } from 'node:test';

import { jetstreamManager } from '@nats-io/jetstream';

import { connectAs, simulatedPupil } from './class-parts.mjs';
import { assertSeats, classFiles, site, teacherAddress } from './class-fixture.mjs';
import { startCityAndSchool, startTyping, waitUntil } from './cluster-parts.mjs';
import { launchSite } from './drivers/index.mjs';
import { engine, test } from './helpers.mjs';
import { classStreams } from '../class/nats-config.mjs';
import { serveClassSite } from '../class/web-server.mjs';

const PUPILS = 3;
const RATE = 5;  // keys a second, each pupil
const MOST_KEYS = 600;  // a pupil's most keys (two minutes at RATE): the typing loop's bound
const WAIT = 90000;

describe('the teacher\'s page on a city\'s cluster', { skip: engine.name !== 'chromium' && 'one engine is enough: run with chromium' }, () => {
  test('the node holding the page\'s consumer killed and started again: every thumbnail exact', async (t) => {
    const parts = await startCityAndSchool(1);
    const [theClass] = parts.classes;
    const { code, teacherKey } = theClass;
    let admin = null, web = null, browser = null, teacher = null, typing = null;
    const pupils = [];
    const record = async () => teacher ? await teacher.evaluate(() => JSON.stringify({
      state: window.gaikaku.state, consumers: window.gaikaku.consumers, refused: window.gaikaku.refused,
      duplicates: window.gaikaku.duplicates, error: window.gaikaku.error })).catch((e) => e.message) : '';
    let said = '';
    const detail = () => `the teacher's record: ${said}\n${parts.logs()}`;
    // Waits on the teacher's page for every pupil's script past `lengths` (pupil index to length).
    const teacherPast = (lengths, what) => teacher.waitFor(({ seats, lengths }) =>
      seats.every((seat, i) => (window.gaikaku.seats[seat]?.length ?? 0) > lengths[i]),
    { seats: pupils.map((p) => p.seat), lengths }, { timeout: WAIT, what }).catch(async (error) => {
      said = await record();
      error.message += `\n${detail()}`;
      throw error;
    });
    try {
      admin = await connectAs(parts.cityServers(0), code, teacherKey);
      const manager = await jetstreamManager(admin);
      for (const stream of classStreams(code)) await manager.streams.add({ ...stream, num_replicas: 3 });
      const cluster = async () => (await manager.streams.info('KEYS')).cluster;
      const allCurrent = async () => {
        const c = await cluster();
        return !!c.leader && c.replicas?.length === 2 && c.replicas.every((r) => r.current && !r.offline) && c;
      };
      await waitUntil(allCurrent, { what: 'KEYS held by three current nodes', timeout: WAIT, detail });

      web = await serveClassSite({ site, classFiles, classJson: { nats: parts.cityServers(0) } });
      browser = await launchSite();
      const city = [0, 1, 2].map((i) => parts.cityServers(i)).join(',');
      teacher = await browser.open(`${teacherAddress(`http://127.0.0.1:${web.address().port}/`, theClass)}&nats=${city}`,
        { width: 1024, height: 768 });
      for (let seat = 1; seat <= PUPILS; seat++) pupils.push(await simulatedPupil(parts.schoolServers, code, seat));
      typing = startTyping(parts, pupils, { rate: RATE, most: MOST_KEYS, timeout: WAIT, detail });
      await teacherPast(pupils.map(() => 10), 'the teacher\'s page reading every pupil');

      // The page's one consumer on KEYS, and the node it lives on.
      const placed = await waitUntil(async () => {
        const list = await (await manager.consumers.list('KEYS')).next();
        return list.length === 1 && list[0].cluster?.leader && list[0];
      }, { what: 'the page\'s one KEYS consumer and its node', timeout: WAIT, detail });
      const target = placed.cluster.leader;
      const victim = parts.city.find((node) => node.name === target);
      const consumersAtKill = await teacher.evaluate(() => window.gaikaku.consumers.KEYS);
      assert.equal(consumersAtKill, 1, 'the page made one KEYS consumer before the kill');
      const atKill = pupils.map((p) => p.script.length);
      const killedAt = Date.now();
      await victim.kill('SIGKILL');
      await teacher.waitFor((before) => window.gaikaku.consumers.KEYS > before, consumersAtKill,
        { timeout: WAIT, what: `the page reading through a new consumer after ${target} was killed` });
      await teacherPast(atKill, `the page reading keys typed after ${target} was killed`);

      const atRestart = pupils.map((p) => p.script.length);
      const awayMs = Date.now() - killedAt;
      victim.start();
      await victim.healthy(WAIT);
      await waitUntil(async () => { const c = await allCurrent(); return c && c.replicas.some((r) => r.name === target) && c; },
        { what: `${target} back among KEYS's current replicas`, timeout: WAIT, detail });
      await teacherPast(atRestart, `the page reading keys typed after ${target} was started again`);

      await typing.stop();
      typing = null;
      const expected = Object.fromEntries(pupils.map((p) => [p.seat, p.script]));
      await assertSeats(teacher, expected, `the cluster, ${target} killed and started again`, WAIT);
      const g = await teacher.evaluate(() => ({ refused: window.gaikaku.refused, duplicates: window.gaikaku.duplicates,
        consumers: window.gaikaku.consumers }));
      assert.deepEqual(g.refused, { bad: 0, notation: 0, order: 0, length: 0, pupil: 0 }, 'the teacher refused messages');
      assert.equal(g.duplicates, 0, 'the teacher took messages twice');
      t.diagnostic(`${PUPILS} pupils, ${pupils.map((p) => p.script.length).join('/')} characters typed; the page's consumer ` +
        `on ${target}, killed, ${(awayMs / 1000).toFixed(1)} s away; KEYS consumers the page made: ${g.consumers.KEYS}`);
    } finally {
      await typing?.stop().catch(() => {});
      await Promise.all(pupils.map((p) => p.close().catch(() => {})));
      await teacher?.close().catch(() => {});
      await browser?.close().catch(() => {});
      if (web) await new Promise((done) => { web.closeAllConnections(); web.close(done); });
      await admin?.close().catch(() => {});
      await parts.stop();
    }
  });
});
