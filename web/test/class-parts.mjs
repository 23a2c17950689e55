// The class tests' real parts: a nats-server of their own on loopback ports of their own (its
// configuration and JetStream files in a temporary folder, removed at the end), and pupils
// simulated in node that speak the pupil page's messages (web/class/wire.js).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { wsconnect } from '@nats-io/nats-core';
import { jetstream } from '@nats-io/jetstream';

import { newClass, serverConfig } from '../class/nats-config.mjs';
import { connectWhenUp, setUpClass } from '../class/setup.mjs';
import { freePort } from './drivers/ports.mjs';
import { keysMessage, newPupilId, newRunId, nextBatch, presenceMessage, pupilUser, subjects, teacherInbox, teacherUser } from '../class/wire.js';

// A broker for `count` classes: { servers, classes, stop(), kill(signal), start() }. kill()
// resolves once the process has exited; start() once the broker answers again.
export async function startBroker(count = 2) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-class-test-'));
  const classes = Array.from({ length: count }, newClass);
  const wsPort = await freePort();
  const config = join(dir, 'nats.conf');
  writeFileSync(config, serverConfig({ classes, wsPort, storeDir: join(dir, 'jetstream') }));
  const servers = `ws://127.0.0.1:${wsPort}`;
  let process = null, log = '';
  const broker = {
    servers, classes, dir,
    log: () => log,
    async start() {
      process = spawn('nats-server', ['-c', config], { stdio: ['ignore', 'ignore', 'pipe'] });
      process.stderr.on('data', (chunk) => { log = (log + chunk).slice(-8000); });
      const { code, teacherKey } = classes[0];
      const probe = await connectWhenUp({ servers, user: teacherUser(code), pass: teacherKey, inboxPrefix: teacherInbox(code) },
        `nats-server (its log: ${log})`);
      await probe.close();
    },
    async kill(signal = 'SIGKILL') {
      if (!process || process.exitCode !== null || process.signalCode !== null) return;
      const exited = new Promise((done) => process.once('exit', done));
      process.kill(signal);
      await exited;
    },
    async stop() {
      await broker.kill('SIGTERM');
      rmSync(dir, { recursive: true, force: true });
    },
  };
  try {
    await broker.start();
    for (const theClass of classes) await setUpClass(servers, theClass);
  } catch (error) {
    await broker.stop();
    throw error;
  }
  return broker;
}

// A connection as a class's pupil (`code`), or its teacher with `teacherKey`.
export function connectAs(servers, code, teacherKey) {
  const options = teacherKey
    ? { user: teacherUser(code), pass: teacherKey, inboxPrefix: teacherInbox(code) }
    : { user: pupilUser(code), pass: code };
  return wsconnect({ servers, maxReconnectAttempts: -1, reconnectTimeWait: 250, ...options });
}

// A pupil in node: `type(keys)` adds to its script, `sync()` sends batches (as the page does:
// one at a time, each sent again with the same id until stored) until all is stored; bounded.
export async function simulatedPupil(servers, code, seat) {
  const connection = await connectAs(servers, code);
  const js = jetstream(connection);
  const pupil = newPupilId();
  const subject = subjects(code, pupil).keys;
  const run = newRunId();
  let script = '', sent = '', n = 0, inFlight = null, failures = 0;
  return {
    pupil, seat,
    get script() { return script; },
    type(keys) { script += keys; },
    async sync({ most = 10000 } = {}) {
      for (let tries = 0; tries < most; tries++) {
        if (!inFlight) {
          const batch = nextBatch(sent, script);
          if (!batch) return failures;
          n += 1;
          inFlight = { n, batch, script: sent.slice(0, batch.at) + batch.k };
        }
        try {
          await js.publish(subject, keysMessage(seat, run, inFlight.n, inFlight.batch),
            { msgID: `${pupil}.${run}.${inFlight.n}`, timeout: 2000 });
          sent = inFlight.script;
          inFlight = null;
        } catch {
          failures += 1;  // the broker is away: the publish is tried again once it is back
          await connection.flush().catch(() => {});
        }
      }
      throw new Error(`pupil ${seat}: keys still not stored after ${most} publishes`);
    },
    // A presence message, as the page says on joining (on) and when it is closed (not on).
    async present(on) {
      connection.publish(subjects(code, pupil).presence, presenceMessage(seat, run, on));
      await connection.flush();
    },
    close: () => connection.close(),
  };
}

// A TCP relay on a loopback port of its own to the broker's WebSocket port: a pupil's network,
// which `cut()` takes away (every connection closed, new ones refused until `restore()`).
export async function networkTo(servers) {
  const { port: target } = new URL(servers.replace(/^ws/, 'http'));
  const sockets = new Set();
  let cut = false;
  const relay = createServer((inbound) => {
    if (cut) return inbound.destroy();
    const outbound = connect(Number(target), '127.0.0.1');
    for (const [a, b] of [[inbound, outbound], [outbound, inbound]]) {
      sockets.add(a);
      a.on('error', () => b.destroy());
      a.on('close', () => {
        sockets.delete(a);
        b.destroy();
      });
      a.pipe(b);
    }
  });
  await new Promise((done) => relay.listen(0, '127.0.0.1', done));
  return {
    servers: `ws://127.0.0.1:${relay.address().port}`,
    cut() {
      cut = true;
      for (const socket of sockets) socket.destroy();
    },
    restore() { cut = false; },
    close: () => new Promise((done) => {
      for (const socket of sockets) socket.destroy();
      relay.close(() => done());
    }),
  };
}
