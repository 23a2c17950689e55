// The class server (scripts/class-server.sh): nats-server for one class, with its WebSocket
// listener and JetStream in a run folder of its own, and a web server for the site folder; prints
// the teacher's address (class/teacher.html) and the pupils' join address, and on SIGTERM or Ctrl+C stops both and
// removes the run folder. Node 20 needs --experimental-websocket (the NATS client's WebSocket).
// Usage: node server.mjs SITE_DIR CLASS_DIR [--host ADDRESS] [--port N] [--ws-port N] [--store DIR]
//   [--public URL]
//   --store DIR: the run folder is DIR (made if missing), kept when the server stops; the class
//     (its code and the teacher's key) is kept in DIR/codes.json and taken again at the next
//     start, so its addresses and its streams outlive a restart. Removing DIR removes the class.
//   --public URL: the site as the pupils reach it (a reverse proxy's https://HOST/): the printed
//     addresses are under URL, and class.json names the broker at URL's nats (wss://HOST/nats).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { newClass, serverConfig } from './nats-config.mjs';
import { setUpClass } from './setup.mjs';
import { serveClassSite } from './web-server.mjs';

const args = process.argv.slice(2);
// The two folders, then the options.
const site = resolve(args[0] ?? '');
const classFiles = resolve(args[1] ?? '');
const option = (name, fallback) => {
  const at = args.indexOf(name, 2);
  return at >= 0 ? args[at + 1] : fallback;
};
const host = option('--host', process.env.GAIKAKU_CLASS_HOST ?? '127.0.0.1');
const webPort = Number(option('--port', '0'));
const fail = (message) => {
  process.stderr.write(`class-server: ${message}\n`);
  process.exitCode = 1;
};

// The port nats-server says its WebSocket listener took (asked for port -1, it takes one of the
// system's at once, so no other program can take it between a choice and the listening): read
// from its log (`said()`: the log's tail so far) as it starts. Rejects if the broker ends
// first or says nothing within `ms`.
function listenedPort(broker, said, ms) {
  return new Promise((done, reject) => {
    const timer = setTimeout(() => finish(new Error(`nats-server did not say its WebSocket port within ${ms / 1000} s`)), ms);
    const take = () => {
      const found = /Listening for websocket clients on wss?:\/\/\S*:(\d+)/.exec(said());
      if (found) finish(null, Number(found[1]));
    };
    const ended = () => finish(new Error('nats-server ended as it started'));
    function finish(error, port) {
      clearTimeout(timer);
      broker.stderr.off('data', take);
      broker.off('exit', ended);
      if (error) reject(error);
      else done(port);
    }
    broker.stderr.on('data', take);
    broker.once('exit', ended);
  });
}

const store = option('--store', null);
const publicSite = option('--public', null);
const run = store ? resolve(store) : mkdtempSync(join(tmpdir(), 'gaikaku-class-'));
if (store) mkdirSync(run, { recursive: true, mode: 0o700 });
let broker = null, web = null, stopping = false;

async function stop(code) {
  if (stopping) return;
  stopping = true;
  if (web) await new Promise((done) => { web.closeAllConnections(); web.close(() => done()); });
  if (broker && broker.exitCode === null && broker.signalCode === null) {
    const exited = new Promise((done) => broker.once('exit', done));
    broker.kill('SIGTERM');
    await exited;
  }
  if (!store) rmSync(run, { recursive: true, force: true });
  process.exit(code);
}
process.on('SIGTERM', () => stop(0));
process.on('SIGINT', () => stop(0));

// The class kept in the store, or a new one (kept there when there is a store).
function theRunsClass() {
  const kept = join(run, 'codes.json');
  if (store && existsSync(kept)) {
    const theClass = JSON.parse(readFileSync(kept, 'utf8'));
    if (/^[a-z2-9]{10}$/.test(theClass.code) && /^[a-z2-9]{26}$/.test(theClass.teacherKey)) return theClass;
    throw new Error(`${kept} holds no class: remove it for a new class`);
  }
  const theClass = newClass();
  if (store) writeFileSync(kept, JSON.stringify(theClass), { mode: 0o600 });
  return theClass;
}

// Where the pages reach the site and the broker under --public (null without it: this server's
// own addresses).
function publicAddresses() {
  if (!publicSite) return { origin: null, nats: null };
  const site = new URL(publicSite.endsWith('/') ? publicSite : `${publicSite}/`);
  if (!/^https?:$/.test(site.protocol)) throw new Error(`--public ${publicSite}: not an http(s) address`);
  const nats = new URL('nats', site);
  nats.protocol = site.protocol === 'https:' ? 'wss:' : 'ws:';
  return { origin: site.href, nats: nats.href };
}

async function main() {
  const seen = publicAddresses();
  const theClass = theRunsClass();
  const askedPort = Number(option('--ws-port', '0')) || -1;
  const config = join(run, 'nats.conf');
  writeFileSync(config, serverConfig({ classes: [theClass], host, wsPort: askedPort, storeDir: join(run, 'jetstream') }));
  broker = spawn('nats-server', ['-c', config], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  broker.stderr.on('data', (chunk) => { log = (log + chunk).slice(-4000); });
  const listening = listenedPort(broker, () => log, 120000);
  broker.on('exit', (status, signal) => {
    if (!stopping) {
      fail(`nats-server stopped (${signal ?? status}):\n${log}`);
      stop(1);
    }
  });
  broker.on('error', (error) => {
    fail(`cannot start nats-server (${error.message}): run scripts/install-deps.sh run`);
    stop(1);
  });
  const wsPort = await listening.catch(async (error) => {
    if (!stopping) fail(`${error.message}:\n${log}`);
    await stop(1);
    return new Promise(() => {});  // the process ends in stop()
  });
  const nats = `ws://${host.includes(':') ? `[${host}]` : host}:${wsPort}`;
  await setUpClass(nats, theClass);

  web = await serveClassSite({ site, classFiles, classJson: { nats: seen.nats ?? nats }, host, port: webPort });
  const origin = seen.origin ?? `http://${host.includes(':') ? `[${host}]` : host}:${web.address().port}/`;
  process.stdout.write(`teacher: ${origin}class/teacher.html#class=${theClass.code}&key=${theClass.teacherKey}\n`);
  process.stdout.write(`pupils: ${origin}#class=${theClass.code}\n`);
}

main().catch((error) => {
  fail(error.message);
  stop(1);
});
