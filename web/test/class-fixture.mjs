// The class tests' classroom: a broker of its own, the site served beside it, and a browser each
// for the teacher and the pupils (openClassroom, closeClassroom); and the checks on the teacher's
// page that they share (every seat's thumbnail against the replay tool, the join code read back),
// and a pupil's random key script.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startBroker } from './class-parts.mjs';
import { assertSameFrame, canvasFrame, randomSource, replayFrame } from './helpers.mjs';
import { launchSite } from './drivers/index.mjs';
import { serveClassSite } from '../class/web-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
export const site = resolve(process.env.GAIKAKU_SITE ?? join(repo, 'build/web/site'));
export const classFiles = resolve(process.env.GAIKAKU_CLASS_FILES ?? join(repo, 'build/web/class'));
export const BROKER_MS = 30000;

// A classroom for `classes` classes. Whatever was started is ended again if a later part does
// not start.
export async function openClassroom(classes) {
  const room = {};
  try {
    room.broker = await startBroker(classes);
    room.web = await serveClassSite({ site, classFiles, classJson: { nats: room.broker.servers } });
    room.webUrl = `http://127.0.0.1:${room.web.address().port}/`;
    room.teacherBrowser = await launchSite();
    room.pupilBrowser = await launchSite();
    return room;
  } catch (error) {
    await closeClassroom(room);
    throw error;
  }
}
export async function closeClassroom(room) {
  if (!room) return;
  const { broker, web, teacherBrowser, pupilBrowser } = room;
  await teacherBrowser?.close();
  await pupilBrowser?.close();
  if (web) await new Promise((done) => { web.closeAllConnections(); web.close(done); });
  await broker?.stop();
}

export const teacherAddress = (webUrl, { code, teacherKey }) => `${webUrl}class/teacher.html#class=${code}&key=${teacherKey}`;

// Waits until the teacher has every seat's keys (`expected`: seat to script) and has drawn them,
// then compares each thumbnail with the replay tool's picture.
export async function assertSeats(teacher, expected, what, timeout = BROKER_MS) {
  const told = async (error) => {
    const g = await teacher.evaluate(() => JSON.stringify({ ...window.gaikaku, seats: Object.fromEntries(
      Object.entries(window.gaikaku.seats).map(([seat, keys]) => [seat, keys.length])) }));
    error.message += `; the teacher's record: ${g}; wanted lengths ${JSON.stringify(Object.fromEntries(
      Object.entries(expected).map(([seat, keys]) => [seat, keys.length])))}`;
    throw error;
  };
  await teacher.waitFor((want) => {
    const g = window.gaikaku;
    if (!g || !g.caughtUp) return null;
    return Object.entries(want).every(([seat, keys]) => g.seats[seat] === keys && g.shown[seat]?.length === keys.length);
  }, expected, { timeout, what: `the teacher to show every seat (${what})` }).catch(told);
  const seats = await teacher.evaluate(() => window.gaikaku.seats);
  assert.deepEqual(Object.keys(seats).sort(), Object.keys(expected).sort(), `${what}: the seats the teacher has`);
  for (const [seat, keys] of Object.entries(expected)) {
    assertSameFrame(await canvasFrame(teacher, `figure[data-seat="${seat}"] canvas`), replayFrame(keys),
      `${what}: seat ${seat}`);
  }
}

// Decodes a QR code drawn on a canvas of the page with zbar's reader.
export async function decodeCanvas(page, selector) {
  const url = await page.evaluate((s) => document.querySelector(s).toDataURL('image/png'), selector);
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-qr-'));
  try {
    const file = join(dir, 'code.png');
    writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
    return execFileSync('zbarimg', ['-q', '--raw', file], { encoding: 'utf8' }).trim();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A random key script of a pupil editing a shape: the polygon's menu key, then moves.
export function randomScript(seed, count) {
  const random = randomSource(seed);
  const moves = ['{right}', '{left}', '{up}', '{down}', '6', '4', '8', '2', 'a', 'b', 'c', 'd'];
  let script = String(2 + Math.floor(random() * 4));
  for (let i = 0; i < count; i++) script += moves[Math.floor(random() * moves.length)];
  return script;
}
