// A benchmark of the class (not a test): CLASSES classes (default 1) on one nats-server on
// loopback, each of PUPILS simulated pupils (default 40) typing RATE keys a second (default 5)
// for SECONDS (default 30), each class's teacher page in Chromium (a page of its own, all in one
// browser, or each in a browser of its own). Reports each key's time from being typed to its
// thumbnail drawn (p50, p99, max), whether every key arrived, and the teacher pages' frames a
// second and time spent drawing.
// Usage: node --experimental-websocket bench/class/run.mjs   (after scripts/test-web.sh has
//   built build/web/site and build/web/class; CLASS_CLASSES, CLASS_PUPILS, CLASS_RATE,
//   CLASS_SECONDS, CLASS_WARMUP (the start's seconds also reported apart, default 2) in the
//   environment; CLASS_BROWSERS=each: a browser for each teacher's page;
//   CLASS_VIA=nginx: the teacher's pages and the pupils through nginx and TLS,
//   bench/class/via-nginx.mjs)
import { readdirSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
process.env.GAIKAKU_ENGINE = 'chromium';
const { simulatedPupil, startBroker } = await import(join(repo, 'web/test/class-parts.mjs'));
const { launchSite } = await import(join(repo, 'web/test/drivers/index.mjs'));
const { serveClassSite } = await import(join(repo, 'web/class/web-server.mjs'));

const CLASSES = Number(process.env.CLASS_CLASSES ?? 1);
const PUPILS = Number(process.env.CLASS_PUPILS ?? 40);
const RATE = Number(process.env.CLASS_RATE ?? 5);
const SECONDS = Number(process.env.CLASS_SECONDS ?? 30);
const WARMUP = Number(process.env.CLASS_WARMUP ?? 2);  // seconds of the start also reported apart
const site = resolve(process.env.GAIKAKU_SITE ?? join(repo, 'build/web/site'));
const classFiles = resolve(process.env.GAIKAKU_CLASS_FILES ?? join(repo, 'build/web/class'));
const MOVES = ['{right}', '{left}', '{up}', '{down}', '6', '4', '8', '2'];

// CPU seconds used so far by each process of this run (from /proc): pid to [parent pid, seconds,
// command line].
function processTimes() {
  const times = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = readFileSync(`/proc/${name}/cmdline`, 'utf8').replaceAll('\0', ' ');
      times.set(Number(name), [Number(fields[1]), (Number(fields[11]) + Number(fields[12])) / 100, cmdline]);
    } catch {}  // a process that ended meanwhile
  }
  return times;
}
// CPU seconds by part: the broker, this process (the pupils, the web server), the browser (every
// process under this one but the broker).
function cpuByPart(times) {
  const parts = { broker: 0, pupils: process.cpuUsage().user / 1e6 + process.cpuUsage().system / 1e6, browser: 0 };
  const under = (pid) => {
    for (let at = pid; at > 1; at = times.get(at)?.[0] ?? 0) if (at === process.pid) return true;
    return false;
  };
  for (const [pid, [, seconds, cmdline]] of times) {
    if (pid === process.pid || !under(pid)) continue;
    if (cmdline.startsWith('nats-server')) parts.broker += seconds;
    else parts.browser += seconds;
  }
  return parts;
}

const loadBefore = loadavg();
const broker = await startBroker(CLASSES);
const web = await serveClassSite({ site, classFiles, classJson: { nats: broker.servers } });
const proxy = process.env.CLASS_VIA === 'nginx' ? await (await import('./via-nginx.mjs')).viaNginx(web, broker.servers) : null;
const servers = proxy?.nats ?? broker.servers;
// CLASS_BROWSERS=each: each teacher's page in a browser of its own, as on the teachers' own
// computers (by default one browser holds them all, and its one compositor draws every page).
const eachOwn = process.env.CLASS_BROWSERS === 'each';
const browsers = [await launchSite()];
const teachers = [];
const pupils = [];  // every class's, in class order
try {
  for (const [c, theClass] of broker.classes.entries()) {
    if (eachOwn && c > 0) browsers.push(await launchSite());
    const browser = browsers.at(-1);
    const url = `${proxy?.origin ?? `http://127.0.0.1:${web.address().port}/`}class/teacher.html#class=${theClass.code}&key=${theClass.teacherKey}&trace` +
      (proxy ? `&nats=${encodeURIComponent(servers)}` : '');
    const teacher = await browser.open(url, { width: 1920, height: 1080, args: proxy?.chromiumArgs });
    teachers.push(teacher);
    await teacher.waitFor(() => window.gaikaku.state === 'online', undefined, { timeout: 30000, what: 'the teacher online' });
  }
  for (const [c, theClass] of broker.classes.entries()) {
    for (let seat = 1; seat <= PUPILS; seat++) pupils.push(Object.assign(await simulatedPupil(servers, theClass.code, seat), { c }));
  }
  const typed = [];  // [class, seat, script length, epoch ms, pupil]
  const stored = new Map(pupils.map((p) => [p, []]));  // pupil to [script length stored, epoch ms]
  const storedLatencies = [];  // each key's time from typed to stored (its publish acknowledged)
  const started = Date.now();
  const cpuBefore = cpuByPart(processTimes());
  const framesBefore = await Promise.all(teachers.map((teacher) => teacher.evaluate(() => window.gaikaku.frames)));
  const keys = SECONDS * RATE;
  // Each pupil types at its own phase; a sender per pupil sends every 100 ms, as the page does.
  const runs = pupils.map(async (pupil, index) => {
    const offset = (1000 / RATE) * (index / pupils.length);
    let sending = Promise.resolve();
    for (let k = 0; k < keys; k++) {
      const due = started + offset + (k * 1000) / RATE;
      await new Promise((done) => setTimeout(done, Math.max(0, due - Date.now())));
      pupil.type(k === 0 ? '2' : MOVES[(k * 7 + index) % MOVES.length]);
      typed.push([pupil.c, pupil.seat, pupil.script.length, Date.now(), pupil]);
      sending = sending.then(() => {
        const upto = pupil.script.length;
        return pupil.sync().then(() => stored.get(pupil).push([upto, Date.now()]));
      });
    }
    await sending;
  });
  await Promise.all(runs);
  const cpuAfter = cpuByPart(processTimes());
  const typingSeconds = (Date.now() - started) / 1000;
  for (const [, , length, at, pupil] of typed) storedLatencies.push(stored.get(pupil).find(([l]) => l >= length)[1] - at);
  storedLatencies.sort((a, b) => a - b);
  const elapsed = [];
  const latencies = [];
  // The same after the start: keys typed once every pupil's first batch (its menu choice, the
  // first publish on its connection, its thumbnail's first run) is WARMUP seconds behind.
  const steady = [];
  const pages = [];  // per class: { exact, refused, frames/s, renders, fromStart, renderMs }
  for (const [c, teacher] of teachers.entries()) {
    const own = pupils.filter((p) => p.c === c);
    const want = Object.fromEntries(own.map((p) => [p.seat, p.script.length]));
    await teacher.waitFor((w) => Object.entries(w).every(([seat, length]) => window.gaikaku.shown[seat]?.length === length),
      want, { timeout: 120000, what: `every key on class ${c + 1}'s teacher's thumbnails` });
    elapsed[c] = (Date.now() - started) / 1000;
    const g = await teacher.evaluate(() => ({ trace: window.gaikaku.trace, frames: window.gaikaku.frames, renders: window.gaikaku.renders,
      fromStart: window.gaikaku.rendersFromStart, renderMs: window.gaikaku.renderMs, seats: window.gaikaku.seats, refused: window.gaikaku.refused }));
    const bySeat = new Map();
    for (const [seat, length, at] of g.trace) {
      if (!bySeat.has(seat)) bySeat.set(seat, []);
      bySeat.get(seat).push([length, at]);
    }
    const ownTyped = typed.filter(([k]) => k === c);
    const ownLatencies = ownTyped.map(([, seat, length, at]) => bySeat.get(seat).find(([l]) => l >= length)[1] - at);
    ownTyped.forEach(([, , , at], i) => { if (at >= started + WARMUP * 1000) steady.push(ownLatencies[i]); });
    latencies.push(...ownLatencies);
    ownLatencies.sort((a, b) => a - b);
    pages.push({ exact: own.every((p) => g.seats[p.seat] === p.script), refused: g.refused, framesPerSecond: (g.frames - framesBefore[c]) / elapsed[c],
      renders: g.renders, fromStart: g.fromStart, renderMs: g.renderMs, p99: ownLatencies[Math.min(ownLatencies.length - 1, Math.floor(0.99 * ownLatencies.length))] });
  }
  latencies.sort((a, b) => a - b);
  steady.sort((a, b) => a - b);
  const pct = (p, of = latencies) => of[Math.min(of.length - 1, Math.floor(p * of.length))].toFixed(1);
  const exact = pages.every((page) => page.exact);
  // Every class's refusals added up, reason by reason.
  const refused = {};
  for (const page of pages) for (const [reason, count] of Object.entries(page.refused)) refused[reason] = (refused[reason] ?? 0) + count;
  const loadAfter = loadavg();
  console.log(`${proxy ? 'through nginx and TLS: ' : ''}${CLASSES > 1 ? `${CLASSES} classes x ` : ''}${PUPILS} pupils x ${RATE} keys/s x ${SECONDS} s: ${typed.length} keys, ` +
    `every script exact on the teacher${CLASSES > 1 ? 's' : ''}: ${exact}, refused ${JSON.stringify(refused)}`);
  console.log(`key typed to thumbnail drawn: p50 ${pct(0.5)} ms, p99 ${pct(0.99)} ms, max ${latencies.at(-1).toFixed(1)} ms` +
    ` (typed to stored by the broker: p50 ${pct(0.5, storedLatencies)} ms, p99 ${pct(0.99, storedLatencies)} ms)`);
  if (steady.length) {
    console.log(`  the keys typed after the first ${WARMUP} s (every pupil's first batch and connection's first publish at once): ` +
      `${steady.length} keys, p50 ${pct(0.5, steady)} ms, p99 ${pct(0.99, steady)} ms, max ${steady.at(-1).toFixed(1)} ms`);
  }
  for (const [c, page] of pages.entries()) {
    console.log(`teacher page${CLASSES > 1 ? ` ${c + 1}` : ''}: ${page.framesPerSecond.toFixed(1)} frames/s over ${elapsed[c].toFixed(1)} s; ` +
      `${page.renders} thumbnails drawn (${page.fromStart} of them run from the start), ${(page.renderMs / page.renders).toFixed(2)} ms each on average, ` +
      `${(page.renderMs / elapsed[c] / 10).toFixed(1)} % of the page's time${CLASSES > 1 ? `; p99 ${page.p99.toFixed(1)} ms` : ''}`);
  }
  console.log(`CPU while the pupils typed (${typingSeconds.toFixed(1)} s), in cores: ` +
    Object.keys(cpuAfter).map((part) => `${part} ${((cpuAfter[part] - cpuBefore[part]) / typingSeconds).toFixed(2)}`).join(', '));
  console.log(`load average (1, 5, 15 min): before ${loadBefore.map((l) => l.toFixed(1)).join(', ')}; after ${loadAfter.map((l) => l.toFixed(1)).join(', ')}`);
} finally {
  await Promise.all(pupils.map((p) => p.close()));
  for (const teacher of teachers) await teacher.close();
  for (const browser of browsers) await browser.close();
  await new Promise((done) => { web.closeAllConnections(); web.close(done); });
  await proxy?.stop();
  await broker.stop();
}
