// The teacher's real page on a city's cluster (docs/cluster.md): the page in Chromium reads the
// class through the city's three nodes (all named in its `nats=`), pupils simulated on the
// school's leaf type, and the node holding the page's connection and its KEYS consumer is killed
// (SIGKILL) and started again while they type. The page must read on through a consumer of its own making
// and end with every thumbnail the replay tool's picture of its pupil's keys, nothing refused,
// nothing taken twice; and reloaded (the nodes from class.json's list), show them all again.
import assert from 'node:assert/strict';
import { describe } from 'node:test';

import { wsconnect } from '@nats-io/nats-core';
import { jetstreamManager } from '@nats-io/jetstream';

import { simulatedPupil } from './class-parts.mjs';
import { assertSeats, classFiles, site, teacherAddress } from './class-fixture.mjs';
import { keysCluster, startCityAndSchool, startTyping, waitUntil } from './cluster-parts.mjs';
import { launchSite } from './drivers/index.mjs';
import { engine, test } from './helpers.mjs';
import { classStreams } from '../class/nats-config.mjs';
import { serveClassSite } from '../class/web-server.mjs';
import { teacherInbox, teacherUser } from '../class/wire.js';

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
      state: window.gaikaku.state, consumers: window.gaikaku.consumers, readings: window.gaikaku.readings, refused: window.gaikaku.refused,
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
      // The test's own connection, named, told apart from the page's on the servers' /connz.
      admin = await wsconnect({ servers: parts.cityServers(0), user: teacherUser(code), pass: teacherKey,
        inboxPrefix: teacherInbox(code), name: 'the test', maxReconnectAttempts: -1, reconnectTimeWait: 250 });
      const manager = await jetstreamManager(admin);
      for (const stream of classStreams(code)) await manager.streams.add({ ...stream, num_replicas: 3 });
      const { allCurrent, backAmong } = keysCluster(manager);
      await waitUntil(allCurrent, { what: 'KEYS held by three current nodes', timeout: WAIT, detail });

      // The city's nodes in the page's address (nats=), and as class.json's list for the reload.
      const city = [0, 1, 2].map((i) => parts.cityServers(i));
      web = await serveClassSite({ site, classFiles, classJson: { nats: city } });
      browser = await launchSite();
      const address = teacherAddress(`http://127.0.0.1:${web.address().port}/`, theClass);
      teacher = await browser.open(`${address}&nats=${city.join(',')}`, { width: 1024, height: 768 });
      for (let seat = 1; seat <= PUPILS; seat++) pupils.push(await simulatedPupil(parts.schoolServers, code, seat));
      typing = startTyping(parts, pupils, { rate: RATE, most: MOST_KEYS, timeout: WAIT, detail });
      await teacherPast(pupils.map(() => 10), 'the teacher\'s page reading every pupil');

      // The node the page is connected to, and the page's one consumer on KEYS moved there (it is
      // removed until the page's reading makes it again where the cluster chooses): killing that
      // node takes the page's connection and its consumer at once, the harder case (the client
      // then does not watch the heartbeats). The test in node (cluster.test.mjs) meets the other,
      // a consumer lost on a node the reader is not connected to.
      const target = await waitUntil(async () => {
        const on = [];
        for (const node of parts.city) {
          const connz = await node.monitor('/connz?auth=1');
          if ((connz?.body?.connections ?? []).some((c) => c.authorized_user === teacherUser(code) && c.name !== 'the test')) on.push(node.name);
        }
        return on.length === 1 && on[0];
      }, { what: 'the node the page is connected to (/connz)', timeout: WAIT, detail });
      // The consumer the page reads KEYS through now (by the page's word), and its node (by the
      // cluster's); false while the cluster does not know it yet. A consumer the client itself
      // made again at the moment the page made its own is left to the server's inactivity rule.
      let consumersSeen = [];
      const pageConsumer = async () => {
        const name = await teacher.evaluate(() => window.gaikaku.consumerNames.KEYS);
        consumersSeen = await (await manager.consumers.list('KEYS')).next();
        const found = consumersSeen.find((c) => c.name === name);
        return !!found?.cluster?.leader && found;
      };
      const seen = () => `KEYS's consumers: ${JSON.stringify(consumersSeen.map((c) => [c.name, c.cluster?.leader]))}\n${detail()}`;
      let placed = await waitUntil(pageConsumer, { what: 'the page\'s KEYS consumer and its node', timeout: WAIT, detail: seen });
      let moves = 0;
      for (; placed.cluster.leader !== target && moves < 30; moves++) {
        await manager.consumers.delete('KEYS', placed.name).catch(() => {});
        const gone = placed.name;
        placed = await waitUntil(async () => { const c = await pageConsumer(); return c && c.name !== gone && c; },
          { what: `the page reading through a consumer made again after ${gone} was removed`, timeout: WAIT, detail: seen });
      }
      assert.equal(placed.cluster.leader, target, `the page's consumer not placed on ${target} in ${moves} removals`);
      const victim = parts.city.find((node) => node.name === target);
      const consumersAtKill = await teacher.evaluate(() => window.gaikaku.consumers.KEYS);
      const atKill = pupils.map((p) => p.script.length);
      const killedAt = Date.now();
      await victim.kill('SIGKILL');
      await teacher.waitFor((before) => window.gaikaku.consumers.KEYS > before, consumersAtKill,
        { timeout: WAIT, what: `the page reading through a new consumer after ${target} was killed` }).catch(async (error) => {
        said = await record();
        error.message += `\n${detail()}`;
        throw error;
      });
      await teacherPast(atKill, `the page reading keys typed after ${target} was killed`);

      const atRestart = pupils.map((p) => p.script.length);
      const awayMs = Date.now() - killedAt;
      victim.start();
      await victim.healthy(WAIT);
      await waitUntil(() => backAmong(target),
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
      // Reloaded, the brokers now from class.json's list: every seat again, from the stream's start.
      await teacher.goto('about:blank');
      await teacher.goto(address);
      await assertSeats(teacher, expected, 'the page reloaded, the city\'s nodes from class.json', WAIT);
      t.diagnostic(`${PUPILS} pupils, ${pupils.map((p) => p.script.length).join('/')} characters typed; the page's consumer ` +
        `and its connection on ${target} (${moves} removals to place the consumer), killed, ${(awayMs / 1000).toFixed(1)} s away; ` +
        `KEYS consumers the page made: ${g.consumers.KEYS}`);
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
