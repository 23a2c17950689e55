// A benchmark of the class (not a test): PUPILS simulated pupils (default 40) each typing
// RATE keys a second (default 5) for SECONDS (default 30) through a real nats-server on
// loopback, the teacher's page in Chromium. Reports each key's time from being typed to its
// thumbnail drawn (p50, p99, max), whether every key arrived, and the teacher page's frames a
// second and time spent drawing.
// Usage: node --experimental-websocket bench/class/run.mjs   (after scripts/test-web.sh has
//   built build/web/site and build/web/class; CLASS_PUPILS, CLASS_RATE, CLASS_SECONDS in the
//   environment; CLASS_VIA=nginx: the teacher's page and the pupils through nginx and TLS,
//   bench/class/via-nginx.mjs)
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
process.env.GAIKAKU_ENGINE = 'chromium';
const { simulatedPupil, startBroker } = await import(join(repo, 'web/test/class-parts.mjs'));
const { launchSite } = await import(join(repo, 'web/test/drivers/index.mjs'));
const { serveClassSite } = await import(join(repo, 'web/class/web-server.mjs'));

const PUPILS = Number(process.env.CLASS_PUPILS ?? 40);
const RATE = Number(process.env.CLASS_RATE ?? 5);
const SECONDS = Number(process.env.CLASS_SECONDS ?? 30);
const site = resolve(process.env.GAIKAKU_SITE ?? join(repo, 'build/web/site'));
const classFiles = resolve(process.env.GAIKAKU_CLASS_FILES ?? join(repo, 'build/web/class'));
const MOVES = ['{right}', '{left}', '{up}', '{down}', '6', '4', '8', '2'];

const broker = await startBroker(1);
const web = await serveClassSite({ site, classFiles, classJson: { nats: broker.servers } });
const proxy = process.env.CLASS_VIA === 'nginx' ? await (await import('./via-nginx.mjs')).viaNginx(web, broker.servers) : null;
const servers = proxy?.nats ?? broker.servers;
const browser = await launchSite();
const [theClass] = broker.classes;
const url = `${proxy?.origin ?? `http://127.0.0.1:${web.address().port}/`}class/teacher.html#class=${theClass.code}&key=${theClass.teacherKey}&trace` +
  (proxy ? `&nats=${encodeURIComponent(servers)}` : '');
const teacher = await browser.open(url, { width: 1920, height: 1080, args: proxy?.chromiumArgs });
const pupils = [];
try {
  await teacher.waitFor(() => window.gaikaku.state === 'online', undefined, { timeout: 30000, what: 'the teacher online' });
  for (let seat = 1; seat <= PUPILS; seat++) pupils.push(await simulatedPupil(servers, theClass.code, seat));
  const typed = [];  // [seat, script length, epoch ms]
  const started = Date.now();
  const framesBefore = await teacher.evaluate(() => window.gaikaku.frames);
  const keys = SECONDS * RATE;
  // Each pupil types at its own phase; a sender per pupil sends every 100 ms, as the page does.
  const runs = pupils.map(async (pupil, index) => {
    const offset = (1000 / RATE) * (index / PUPILS);
    let sending = Promise.resolve();
    for (let k = 0; k < keys; k++) {
      const due = started + offset + (k * 1000) / RATE;
      await new Promise((done) => setTimeout(done, Math.max(0, due - Date.now())));
      pupil.type(k === 0 ? '2' : MOVES[(k * 7 + index) % MOVES.length]);
      typed.push([pupil.seat, pupil.script.length, Date.now()]);
      sending = sending.then(() => pupil.sync());
    }
    await sending;
  });
  await Promise.all(runs);
  const want = Object.fromEntries(pupils.map((p) => [p.seat, p.script.length]));
  await teacher.waitFor((w) => Object.entries(w).every(([seat, length]) => window.gaikaku.shown[seat]?.length === length),
    want, { timeout: 120000, what: 'every key on the teacher\'s thumbnails' });
  const elapsed = (Date.now() - started) / 1000;
  const g = await teacher.evaluate(() => ({ trace: window.gaikaku.trace, frames: window.gaikaku.frames, renders: window.gaikaku.renders,
    fromStart: window.gaikaku.rendersFromStart, renderMs: window.gaikaku.renderMs, seats: window.gaikaku.seats, refused: window.gaikaku.refused }));
  const exact = pupils.every((p) => g.seats[p.seat] === p.script);
  const bySeat = new Map();
  for (const [seat, length, at] of g.trace) {
    if (!bySeat.has(seat)) bySeat.set(seat, []);
    bySeat.get(seat).push([length, at]);
  }
  const latencies = typed.map(([seat, length, at]) => {
    const drawn = bySeat.get(seat).find(([l]) => l >= length);
    return drawn[1] - at;
  }).sort((a, b) => a - b);
  const pct = (p) => latencies[Math.min(latencies.length - 1, Math.floor(p * latencies.length))].toFixed(1);
  console.log(`${proxy ? 'through nginx and TLS: ' : ''}${PUPILS} pupils x ${RATE} keys/s x ${SECONDS} s: ${typed.length} keys, every script exact on the teacher: ${exact}` +
    `, refused ${JSON.stringify(g.refused)}`);
  console.log(`key typed to thumbnail drawn: p50 ${pct(0.5)} ms, p99 ${pct(0.99)} ms, max ${latencies.at(-1).toFixed(1)} ms`);
  console.log(`teacher page: ${((g.frames - framesBefore) / elapsed).toFixed(1)} frames/s over ${elapsed.toFixed(1)} s; ` +
    `${g.renders} thumbnails drawn (${g.fromStart} of them run from the start), ${(g.renderMs / g.renders).toFixed(2)} ms each on average, ` +
    `${(g.renderMs / elapsed / 10).toFixed(1)} % of the page's time`);
} finally {
  await Promise.all(pupils.map((p) => p.close()));
  await teacher.close();
  await browser.close();
  await new Promise((done) => { web.closeAllConnections(); web.close(done); });
  await proxy?.stop();
  await broker.stop();
}
