// The class behind the school's web server: Debian's nginx with the repository's
// deploy/nginx-gaikaku-class.conf (TLS with a certificate made here, pinned for Chromium) in
// front of scripts/class-server.sh, so that the pages are https:// and the broker wss://HOST/nats,
// on one port; a pupil page's keys reach the teacher's thumbnail exactly through it, also after
// the class server was restarted on its store. And the README gives the same configuration.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { describe } from 'node:test';
import { fileURLToPath } from 'node:url';

import { assertSameFrame, canvasFrame, engine, replayFrame, test, waitIdle } from './helpers.mjs';
import { launchSite } from './drivers/index.mjs';
import { freePorts } from './drivers/ports.mjs';
import { makeCertificate, siteConfig, startNginx } from './nginx-parts.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const site = resolve(process.env.GAIKAKU_SITE ?? join(repo, 'build/web/site'));
const classFiles = resolve(process.env.GAIKAKU_CLASS_FILES ?? join(repo, 'build/web/class'));
const WAIT_MS = 30000;

// scripts/class-server.sh with `args`: { lines (its two addresses), stop() (SIGTERM, its exit) }.
// Its temporary folder is `tmp`, where it should make nothing when it has a store.
async function startClassServer(args, tmp) {
  const server = spawn(join(repo, 'scripts/class-server.sh'), args, {
    env: { ...process.env, GAIKAKU_CLASS_SITE: site, GAIKAKU_CLASS_FILES: classFiles, TMPDIR: tmp }, stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  server.stderr.on('data', (chunk) => { errors += chunk; });
  const exited = new Promise((done) => server.once('exit', (code, signal) => done({ code, signal })));
  const running = {
    errors: () => errors,
    async stop() {
      if (server.exitCode !== null || server.signalCode !== null) return exited;
      server.kill('SIGTERM');
      return exited;
    },
  };
  const lines = [];
  for await (const line of createInterface({ input: server.stdout })) {
    lines.push(line);
    if (lines.length === 2) break;
  }
  if (lines.length !== 2) {
    await running.stop();
    throw new Error(`the class server printed ${JSON.stringify(lines)}; stderr: ${errors}`);
  }
  running.lines = lines;
  return running;
}

describe('the class behind nginx', { skip: engine.name !== 'chromium' && 'one engine is enough: run with chromium' }, () => {
  test('the README gives deploy/nginx-gaikaku-class.conf as it is', () => {
    const readme = readFileSync(join(repo, 'README.md'), 'utf8');
    const blocks = [...readme.matchAll(/^```nginx\n([\s\S]*?)^```$/gm)].map((m) => m[1]);
    assert.equal(blocks.length, 1, 'one nginx configuration in the README');
    assert.equal(blocks[0], readFileSync(siteConfig, 'utf8'), 'the README\'s copy of the file');
  });

  test('a pupil page\'s keys reach the teacher\'s thumbnail exactly through nginx and TLS, also after a restart', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'gaikaku-nginx-test-'));
    const store = join(dir, 'store'), tmp = join(dir, 'tmp');
    mkdirSync(tmp);
    let server = null, proxy = null, teacher = null, pupil = null;
    try {
      const certificate = makeCertificate(dir);
      const [port, webPort, wsPort] = await freePorts(3);
      const serverArgs = ['--store', store, '--public', `https://127.0.0.1:${port}/`, '--port', String(webPort), '--ws-port', String(wsPort)];
      server = await startClassServer(serverArgs, tmp);
      const [teacherLine, pupilsLine] = server.lines;
      const origin = `https://127.0.0.1:${port}/`;
      const t = /^teacher: (\S+)class\/teacher\.html#class=([a-z2-9]{10})&key=([a-z2-9]{26})$/.exec(teacherLine);
      assert.ok(t, `the teacher's line: ${teacherLine}`);
      assert.equal(t[1], origin, 'the teacher\'s address is under --public');
      assert.equal(pupilsLine, `pupils: ${origin}#class=${t[2]}`);
      const teacherUrl = teacherLine.slice('teacher: '.length);
      proxy = await startNginx({ dir, webPort, wsPort, port, ...certificate });

      const pin = [`--ignore-certificate-errors-spki-list=${certificate.spki}`];
      // Each page in a browser of its own.
      const browser = await launchSite();
      teacher = await browser.open(teacherUrl, { width: 1280, height: 900, args: pin });
      pupil = await browser.open(`${origin}#class=${t[2]}&seat=1`, { width: 1024, height: 768, args: pin });
      assert.deepEqual(await pupil.evaluate(async () => (await fetch('class.json')).json()), { nats: `wss://127.0.0.1:${port}/nats` },
        'class.json names the broker behind the web server');
      await pupil.waitFor(() => window.gaikakuClass?.state === 'online', undefined, { timeout: WAIT_MS, what: 'the pupil page to join' })
        .catch((error) => {
          error.message += `; nginx: ${proxy.log()}; class server: ${server.errors()}`;
          throw error;
        });
      await waitIdle(pupil);
      const stored = () => pupil.waitFor(() => {
        const c = window.gaikakuClass, log = window.gaikaku.log;
        return c.sent === log && log.length > 0 && window.gaikaku.waiting ? log : null;
      }, undefined, { timeout: WAIT_MS, what: 'the pupil page to have its keys stored' });
      const shows = async (script, what) => {
        await teacher.waitFor((keys) => {
          const g = window.gaikaku;
          return g?.caughtUp && g.seats[1] === keys && g.shown[1]?.length === keys.length;
        }, script, { timeout: WAIT_MS, what: `the teacher to show seat 1 (${what})` }).catch(async (error) => {
          error.message += `; the teacher's record: ${JSON.stringify(await teacher.evaluate(() => ({
            state: window.gaikaku.state, seats: window.gaikaku.seats, shown: window.gaikaku.shown })))}`;
          throw error;
        });
        assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="1"] canvas'), replayFrame(script), `${what}: seat 1`);
        assertSameFrame(await canvasFrame(teacher, 'figure[data-seat="1"] canvas'), await canvasFrame(pupil),
          `${what}: the pupil page's own picture`);
      };
      for (const code of ['Digit3', 'ArrowRight', 'ArrowUp', 'Digit6']) {
        await pupil.press(code);
        await waitIdle(pupil);
      }
      await shows(await stored(), 'through nginx');
      // The class server stopped and started again on its store: the same class, its keys kept;
      // the pupil's page reconnects and goes on, a reloaded teacher reads it all back.
      assert.deepEqual(await server.stop(), { code: 0, signal: null }, `the class server's end: ${server.errors()}`);
      server = null;
      assert.ok(existsSync(join(store, 'codes.json')) && existsSync(join(store, 'jetstream')), 'the store is kept');
      await pupil.waitFor(() => window.gaikakuClass.state === 'offline', undefined,
        { timeout: WAIT_MS, what: 'the pupil page to see the broker gone' });
      await teacher.waitFor(() => window.gaikaku.state !== 'online', undefined,
        { timeout: WAIT_MS, what: 'the teacher\'s page to see the broker gone' });
      // Both pages' WebSockets came through the proxy's /nats (101: switched to WebSocket),
      // logged by nginx when they closed.
      const upgrades = proxy.accessLog().split('\n').filter((line) => /"GET \/nats HTTP\/1\.1" 101 /.test(line));
      assert.ok(upgrades.length >= 2, `the WebSockets in nginx's access log: ${proxy.accessLog()}`);
      server = await startClassServer(serverArgs, tmp);
      assert.deepEqual(server.lines, [teacherLine, pupilsLine], 'the same class after a restart on the store');
      await pupil.press('ArrowLeft');
      await waitIdle(pupil);
      const script = await stored();
      await teacher.goto('about:blank');
      await teacher.goto(teacherUrl);
      await shows(script, 'after the class server restarted');
      assert.deepEqual(await server.stop(), { code: 0, signal: null }, `the class server's end: ${server.errors()}`);
      server = null;
      assert.deepEqual(readdirSync(tmp), [], 'the class server on a store made nothing in the temporary folder');
    } finally {
      await pupil?.close();
      await teacher?.close();
      await proxy?.stop();
      await server?.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
