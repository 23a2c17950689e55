// A city's cluster and a school's leaf on loopback, for the cluster test (docs/cluster.md): three
// nats-server processes routed to one another with JetStream (each its own store in a temporary
// folder), and a fourth, the school's server, a leaf node of theirs without JetStream of its own,
// which the pupils reach. Every server has the class server's accounts and users
// (web/class/nats-config.mjs); the school's link to the city is one leaf connection per class,
// bound to that class's account on both sides. Each process is watched through its monitoring
// port (/healthz, /leafz), and all are ended, and the folder removed, by stop().
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { newClass, randomCode, serverConfig } from '../class/nats-config.mjs';
import { freePorts } from './drivers/ports.mjs';

const quote = (text) => JSON.stringify(text);
// The user the school's server links to the city with, in the class's account.
export const schoolUser = (code) => `school-${code}`;
export const accountOf = (code) => `class_${code}`;

// Asks `check` every 100 ms until it gives something other than undefined or false, for at most
// `timeout` ms; then fails saying `what` (and `detail()`, e.g. a server's log).
export async function waitUntil(check, { what, timeout = 60000, detail = () => '' }) {
  const until = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined && value !== false) return value;
      last = value;
    } catch (error) {
      if (error.fatal) throw new Error(`${what}: ${error.message}\n${detail()}`);
      last = error;
    }
    if (Date.now() > until) throw new Error(`${what}: not reached in ${timeout} ms (last: ${last?.message ?? last})\n${detail()}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

// One nats-server process with its configuration file: start() runs it, kill() ends it and
// resolves once it has exited; monitor(path) reads its monitoring endpoint (null if it does not answer).
function serverProcess(name, config, httpPort) {
  let child = null, log = '';
  const server = {
    name,
    log: () => `${name}'s log (its end):\n${log.slice(-1500)}`,
    get running() { return !!child && child.exitCode === null && child.signalCode === null; },
    start() {
      child = spawn('nats-server', ['-c', config], { stdio: ['ignore', 'ignore', 'pipe'] });
      child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-6000); });
      child.on('error', (error) => { log += `\ncannot start nats-server: ${error.message}`; });
    },
    async kill(signal = 'SIGTERM') {
      if (!server.running) return;
      const exited = new Promise((done) => child.once('exit', done));
      child.kill(signal);
      const timer = setTimeout(() => child.kill('SIGKILL'), 15000);
      await exited;
      clearTimeout(timer);
    },
    async monitor(path) {
      try {
        const answer = await fetch(`http://127.0.0.1:${httpPort}${path}`, { signal: AbortSignal.timeout(5000) });
        return { status: answer.status, body: await answer.json() };
      } catch {
        return null;
      }
    },
    // Healthy by its own word: /healthz answers 200 (for a JetStream server in a cluster: its
    // JetStream is up and current with the cluster's).
    async healthy(timeout) {
      let said = null;  // its last answer, for the failure's message
      await waitUntil(async () => {
        if (!server.running) throw Object.assign(new Error(`${name} exited`), { fatal: true });
        said = await server.monitor('/healthz');
        return said?.status === 200;
      },
        { what: `${name} healthy (/healthz)`, timeout, detail: () => `its last /healthz: ${JSON.stringify(said)}\n${server.log()}` });
    },
  };
  return server;
}

// The city's three nodes and the school's leaf for `count` classes: { city: [three servers],
// school, classes, cityServers(i) and schoolServers (WebSocket addresses), stop() }. Resolves
// once every node says it is healthy and the school's server has its link for every class. The
// wait is long: a node's JetStream is healthy only once the cluster has chosen its meta leader and
// the node has caught up with it, which took a node past 60 s once on a machine loaded to 150;
// it bounds only how long a node that never comes up takes to be reported.
export async function startCityAndSchool(count = 1, { timeout = 180000 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-cluster-test-'));
  const classes = Array.from({ length: count }, () => ({ ...newClass(), link: randomCode(26) }));
  const free = await freePorts(16);
  const ports = [0, 1, 2, 3].map((i) => ({ ws: free[4 * i], http: free[4 * i + 1], cluster: free[4 * i + 2], leaf: free[4 * i + 3] }));
  const city = [0, 1, 2].map((i) => {
    const routes = [0, 1, 2].filter((j) => j !== i).map((j) => quote(`nats-route://127.0.0.1:${ports[j].cluster}`));
    const users = classes.map(({ code, link }) => `{ user: ${quote(schoolUser(code))}, password: ${quote(link)}, account: ${quote(accountOf(code))} }`);
    const config = join(dir, `city-${i + 1}.conf`);
    writeFileSync(config, `${serverConfig({ classes, wsPort: ports[i].ws, storeDir: join(dir, `city-${i + 1}`) })}
server_name: ${quote(`city-${i + 1}`)}
http: ${quote(`127.0.0.1:${ports[i].http}`)}
cluster: { name: "city", listen: ${quote(`127.0.0.1:${ports[i].cluster}`)}, routes: [${routes.join(', ')}] }
leafnodes: { listen: ${quote(`127.0.0.1:${ports[i].leaf}`)}, authorization: { users: [${users.join(', ')}] } }
`);
    return serverProcess(`city-${i + 1}`, config, ports[i].http);
  });
  // The school's server: the same accounts and users, without JetStream (the class's streams are
  // the city's), and for each class a link to the second or third node of the city, whichever
  // answers (the first is left to the teacher in the test).
  const school = ports[3];
  const base = serverConfig({ classes, wsPort: school.ws, storeDir: join(dir, 'school') });
  const withoutJetStream = base.replace(/^jetstream: .*\n/m, '');
  if (withoutJetStream === base) throw new Error('the class server\'s configuration has no jetstream line to leave out for the school');
  const remotes = classes.map(({ code, link }) => {
    const urls = [1, 2].map((j) => quote(`nats-leaf://${schoolUser(code)}:${link}@127.0.0.1:${ports[j].leaf}`));
    return `{ urls: [${urls.join(', ')}], account: ${quote(accountOf(code))} }`;
  });
  const schoolConfig = join(dir, 'school.conf');
  writeFileSync(schoolConfig, `${withoutJetStream}
server_name: "school"
http: ${quote(`127.0.0.1:${school.http}`)}
leafnodes: { remotes: [${remotes.join(', ')}] }
`);
  const schoolServer = serverProcess('school', schoolConfig, school.http);
  const all = [...city, schoolServer];
  const parts = {
    dir, classes, city, school: schoolServer,
    cityServers: (i) => `ws://127.0.0.1:${ports[i].ws}`,
    schoolServers: `ws://127.0.0.1:${school.ws}`,
    logs: () => all.map((s) => s.log()).join('\n'),
    // The school's links up, by its own word (/leafz), and the city node each class's link is on.
    async schoolLinks() {
      const leafz = await schoolServer.monitor('/leafz');
      if (leafz?.body?.leafnodes !== classes.length) return false;
      const on = [];
      for (const node of city) {
        const hub = node.running ? await node.monitor('/leafz') : null;
        for (const leaf of hub?.body?.leafs ?? []) on.push([leaf.account, node.name]);
      }
      return on.length === classes.length ? Object.fromEntries(on) : false;
    },
    async stop() {
      await Promise.all(all.map((s) => s.kill('SIGTERM')));
      rmSync(dir, { recursive: true, force: true });
    },
  };
  try {
    for (const node of city) node.start();
    for (const node of city) await node.healthy(timeout);
    schoolServer.start();
    await schoolServer.healthy(timeout);
    await waitUntil(() => parts.schoolLinks(), { what: 'the school linked to the city for every class (/leafz)', timeout, detail: parts.logs });
  } catch (error) {
    await parts.stop();
    throw error;
  }
  return parts;
}

// The simulated pupils on the school's server typing `rate` keys a second each (at most `most`
// keys a pupil), every batch sent until stored; a failed publish (the school's link down, the
// stream choosing a leader) is sent again once the school says its link is up. Gives
// { keysTyped (pupil index to keys typed), done (settles when all typed is stored), stop() }.
const MOVES = ['{right}', '{left}', '{up}', '{down}', '6', '4', '8', '2'];
export function startTyping(parts, pupils, { rate, most, timeout, detail }) {
  let typing = true;
  const keysTyped = pupils.map(() => 0);
  const deliver = async (pupil) => {
    for (let round = 0; round < 5000; round++) {
      try {
        await pupil.sync({ most: 4 });
        return;
      } catch {
        await waitUntil(() => parts.schoolLinks(), { what: 'the school\'s link to the city', timeout, detail });
      }
    }
    throw new Error(`pupil ${pupil.seat}: keys not stored in 5000 rounds`);
  };
  const started = Date.now();
  const done = Promise.all(pupils.map(async (pupil, index) => {
    let sending = Promise.resolve();
    for (let k = 0; typing && k < most; k++) {
      const due = started + (1000 / rate) * (k + index / pupils.length);
      await new Promise((next) => setTimeout(next, Math.max(0, due - Date.now())));
      pupil.type(k === 0 ? '2' : MOVES[(k * 7 + index) % MOVES.length]);
      keysTyped[index] = k + 1;
      sending = sending.then(() => deliver(pupil));
    }
    await sending;
  }));
  done.catch(() => {});  // its failure is awaited by the test; until then it is no unhandled one
  return {
    keysTyped, done, started,
    stop() {
      typing = false;
      return done;
    },
  };
}

// The KEYS stream's place in the cluster, asked through `manager` (a JetStream manager):
// cluster() its cluster info now; allCurrent() that info once it has a leader and both other
// copies are current (else false); backAmong(node) once `node` is again among those copies.
export function keysCluster(manager) {
  const cluster = async () => (await manager.streams.info('KEYS')).cluster;
  const allCurrent = async () => {
    const c = await cluster();
    return !!c.leader && c.replicas?.length === 2 && c.replicas.every((r) => r.current && !r.offline) && c;
  };
  const backAmong = async (node) => { const c = await allCurrent(); return c && c.replicas.some((r) => r.name === node) && c; };
  return { cluster, allCurrent, backAmong };
}
