// The site folder (scripts/make-site.sh) served from a loopback web server: installable, opens
// and runs a lesson offline after one visit, takes a new version on the next open with a
// notice, keeps two copies under two paths of one host apart, and shows the moment's link (or
// the page's address) as a QR code that a reader decodes. What an engine's driver cannot do is
// skipped with its reason.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import { launchSite } from './drivers/index.mjs';
import {
  assertSameFrame, canvasFrame, engine, launchBrowser, openPage, pagePath, playScript, replayFrame, test, waitIdle,
} from './helpers.mjs';
import { serveFolder } from './static-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const siteDir = resolve(process.env.GAIKAKU_SITE ?? join(repo, 'build/web/site'));
const { can } = engine;

const lesson = '1{right}{right}{up}{left}{down}1xyz23456789239';

// A copy of the site in a folder of its own, served while `body` runs.
async function withSite(body) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-site-'));
  cpSync(siteDir, dir, { recursive: true });
  const server = await serveFolder(dir);
  try {
    await body({ dir, server });
  } finally {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

// Makes the site from a page marked as build `build` (<meta name="gaikaku-build">) into `dir`,
// as a teacher who puts a new version in a folder.
function makeSite(dir, build) {
  const work = mkdtempSync(join(tmpdir(), 'gaikaku-page-'));
  try {
    const changed = join(work, 'gaikaku.html');
    writeFileSync(changed, readFileSync(pagePath, 'utf8').replace('<head>', `<head>\n<meta name="gaikaku-build" content="${build}">`));
    execFileSync(join(repo, 'scripts/make-site.sh'), [changed, dir], { stdio: 'ignore' });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// The build mark of the page shown, or null for the site as built.
function buildOf(page) {
  return page.evaluate(() => document.querySelector('meta[name=gaikaku-build]')?.content ?? null);
}

let sites;
before(async () => { sites = await launchSite(); });
after(async () => { await sites?.close(); });

async function openSite(url, options) {
  const page = await sites.open(url, options);
  try {
    await waitIdle(page);
    await page.waitFor(() => !document.body.classList.contains('starting'), undefined,
      { what: 'the page to show its controls' });
  } catch (error) {
    await page.close();
    throw error;
  }
  return page;
}

// Waits until the site's service worker has stored the site, serves this page and has done
// activating (replaced its old stores): a new worker takes the page before it activates.
function waitForWorker(page) {
  return page.waitFor(() => navigator.serviceWorker?.controller?.state === 'activated', undefined,
    { what: 'the service worker to serve the page, activated', timeout: 20000 });
}

// Cuts the page off the network: the browser's own offline mode where the driver has one,
// otherwise the server goes away.
async function goOffline(page, server) {
  if (can.offline) await page.setOffline(true);
  else await server.close();
}

test('the single-file page has none of the site\'s parts', async () => {
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser);
    try {
      const parts = await page.evaluate(() => ({
        share: !!document.getElementById('share'),
        manifest: !!document.querySelector('link[rel=manifest]'),
        worker: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
      }));
      assert.deepEqual(parts, { share: false, manifest: false, worker: false });
    } finally {
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test('the site\'s files and sizes', () => {
  const files = execFileSync('find', [siteDir, '-type', 'f'], { encoding: 'utf8' }).trim().split('\n');
  const names = files.map((file) => file.slice(siteDir.length + 1)).sort();
  assert.deepEqual(names, ['icons/apple-touch-icon.png', 'icons/icon-192.png', 'icons/icon-512.png',
    'icons/icon-maskable-512.png', 'index.html', 'manifest.webmanifest', 'qrcode.js', 'site.js', 'sw.js']);
  const total = files.reduce((sum, file) => sum + readFileSync(file).length, 0);
  assert.ok(total < 200 * 1000, `dist/site/ is ${total} bytes`);
  const manifest = JSON.parse(readFileSync(join(siteDir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, '多角形の外角の和');
  assert.deepEqual([manifest.start_url, manifest.scope, manifest.display], ['./', './', 'standalone']);
  // Every file the worker stores is there, and every file is stored.
  const stored = JSON.parse(/\[("\.\/"[^\]]*)\]/.exec(readFileSync(join(siteDir, 'sw.js'), 'utf8'))[0]);
  assert.deepEqual(stored.filter((name) => name !== './').sort(), names.filter((name) => name !== 'sw.js'));
});

test('the browser finds nothing that keeps the site from being installed', {
  skip: !can.installability && `${engine.name}: no installability check through its driver (Chromium's devtools protocol has it)`,
}, async () => {
  await withSite(async ({ server }) => {
    const page = await openSite(server.url);
    try {
      await waitForWorker(page);
      assert.deepEqual(await page.installabilityErrors(), []);
    } finally {
      await page.close();
    }
  });
});

test('after one visit the page opens and runs a lesson with no network', async () => {
  await withSite(async ({ server }) => {
    const page = await openSite(server.url);
    try {
      await waitForWorker(page);
      await goOffline(page, server);
      await page.reload();
      await waitIdle(page);
      assert.equal(await page.evaluate(() => location.href), server.url);
      await playScript(page, lesson);
      assertSameFrame(await canvasFrame(page), replayFrame(lesson), lesson);
    } finally {
      await page.close();
    }
  });
});

test('a changed site is taken on the next open, with a notice on the page', async () => {
  await withSite(async ({ dir, server }) => {
    const page = await openSite(server.url);
    try {
      await waitForWorker(page);
      // The teacher puts a new version in the folder.
      makeSite(dir, '2');
      // The next open still shows the stored version, finds the new one and says so ...
      await page.reload();
      await waitIdle(page);
      assert.equal(await page.evaluate(() => !!document.querySelector('meta[name=gaikaku-build]')), false);
      await page.waitFor(() => !document.getElementById('site-notice').hidden, undefined,
        { what: 'the notice of a new version', timeout: 20000 });
      await waitForWorker(page);
      // ... and the one after is the new version, from the store alone.
      await goOffline(page, server);
      await page.reload();
      await waitIdle(page);
      assert.equal(await page.evaluate(() => !!document.querySelector('meta[name=gaikaku-build]')), true);
      assert.equal(await page.evaluate(async () => (await caches.keys()).length), 1);
    } finally {
      await page.close();
    }
  });
});

test('two copies of the site on one host keep their own stores, offline too; an update replaces only its own', async () => {
  await withSite(async ({ dir, server }) => {
    // The site as built at /a/, a newer one at /b/.
    const a = join(dir, 'a'), b = join(dir, 'b');
    cpSync(siteDir, a, { recursive: true });
    makeSite(b, 'b');
    const at = { a: `${server.url}a/`, b: `${server.url}b/` };
    const stores = (page) => page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('gaikaku-')).sort());
    const storesOf = (names, url) => names.filter((name) => name.startsWith(`gaikaku-${url} `));
    const visit = async (page, url, build) => {
      await page.goto(url);
      await waitIdle(page);
      assert.equal(await buildOf(page), build, `the copy at ${url}`);
    };
    const page = await openSite(at.a);
    try {
      await waitForWorker(page);
      await visit(page, at.b, 'b');
      await waitForWorker(page);
      const both = await stores(page);
      assert.equal(both.length, 2, `one store for each copy: ${both}`);
      assert.equal(storesOf(both, at.a).length, 1, `the store of ${at.a}: ${both}`);
      assert.equal(storesOf(both, at.b).length, 1, `the store of ${at.b}: ${both}`);
      // Each store holds its own copy's files only.
      const held = await page.evaluate(async (names) => Promise.all(names.map(async (name) =>
        (await (await caches.open(name)).keys()).map((request) => request.url))), both);
      for (const [i, name] of both.entries()) {
        const url = storesOf([name], at.a).length ? at.a : at.b;
        assert.ok(held[i].length > 0 && held[i].every((file) => file.startsWith(url)), `${name} holds ${held[i]}`);
      }
      // Stores of the earlier naming (the version alone), as a site made before kept them: one
      // of /b/'s own page, one of another copy's.
      const earlier = { b: 'gaikaku-0123456789abcdef', c: 'gaikaku-fedcba9876543210' };
      await page.evaluate(async ([names, pages]) => {
        for (const key of Object.keys(names)) await (await caches.open(names[key])).put(pages[key], new Response('page'));
      }, [earlier, { b: at.b, c: `${server.url}c/` }]);
      // /b/ takes a new version: its old stores go, /a/'s and the other copy's stay as they were.
      makeSite(b, 'b2');
      await page.reload();
      await waitIdle(page);
      await page.waitFor(() => !document.getElementById('site-notice').hidden, undefined,
        { what: 'the notice of a new version at /b/', timeout: 20000 });
      await waitForWorker(page);
      const updated = await stores(page);
      assert.deepEqual(storesOf(updated, at.a), storesOf(both, at.a), `the store of ${at.a} after /b/'s update: ${updated}`);
      assert.equal(storesOf(updated, at.b).length, 1, `one store of ${at.b} after its update: ${updated}`);
      assert.notDeepEqual(storesOf(updated, at.b), storesOf(both, at.b), `a new store of ${at.b}: ${updated}`);
      assert.deepEqual(updated.filter((name) => !name.startsWith(`gaikaku-${server.url}`)), [earlier.c],
        `of the earlier naming, only the other copy's store is left: ${updated}`);
      assert.equal(updated.length, 3, `no other store: ${updated}`);
      // With no network, each address opens its own copy and runs.
      await goOffline(page, server);
      await visit(page, at.a, null);
      await playScript(page, lesson);
      assertSameFrame(await canvasFrame(page), replayFrame(lesson), `${lesson} at ${at.a}, offline`);
      await visit(page, at.b, 'b2');
      await visit(page, `${at.a}index.html`, null);
    } finally {
      await page.close();
    }
  });
});

describe('生徒の端末で開く', () => {
  // Decodes the QR code on a screenshot of the page with zbar's reader.
  function decode(png) {
    const dir = mkdtempSync(join(tmpdir(), 'gaikaku-qr-'));
    try {
      const file = join(dir, 'shot.png');
      writeFileSync(file, png);
      return execFileSync('zbarimg', ['-q', '--raw', file], { encoding: 'utf8' }).trim();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }

  // The code's start: a moment shown (after a step back in the history too), the menu, and a
  // moment whose link is as long as the largest code holds (version 20 at level M: 666
  // characters) and one longer, which gives the page's address instead. The page's address is
  // lengthened by a query to reach those lengths.
  const moments = [
    { name: 'at the menu', keys: '', starts: 'menu' },
    { name: 'at a moment', keys: '2{right}{right}{up}', starts: 'moment' },
    { name: 'at a moment stepped back to', keys: '3{left}{left}', back: true, starts: 'moment' },
    { name: 'at a moment whose link is 666 characters', keys: '4{up}{right}', length: 666, starts: 'moment' },
    { name: 'at a moment whose link is 667 characters', keys: '4{up}{right}', length: 667, starts: 'too long' },
  ];
  const startTexts = {
    menu: 'メニューから始まります。', moment: 'この場面から始まります。',
    'too long': 'この場面のリンクは QR コードには長すぎるため、メニューから始まります。',
  };
  test('the QR code carries the moment shown, the link button\'s own link, and says where the pupils start', async () => {
    await withSite(async ({ server }) => {
      for (const { name, keys, back, length, starts } of moments) {
        const shown = back ? keys.replace(/\{[a-z]+\}$/, '') : keys;
        const tail = `#keys=${encodeURIComponent(shown)}`;
        let address = `${server.url}index.html`;
        if (length) address += `?${'p'.repeat(length - address.length - 1 - tail.length)}`;
        const link = address + tail;
        if (length) assert.equal(link.length, length);
        const page = await openSite(`${address}#log`, { width: 1280, height: 800 });
        try {
          await playScript(page, keys);
          if (back) {
            await page.click('#back');
            await page.waitFor(() => window.gaikaku.waiting && window.gaikaku.queued === 0, undefined,
              { what: 'the step back' });
          }
          await page.click('#share');
          await page.waitFor(() => !document.getElementById('share-box').hidden, undefined, { what: `the QR code ${name}` });
          const expected = starts === 'moment' ? link : address;
          assert.equal(decode(await page.screenshot()), expected, `the code ${name}`);
          assert.deepEqual(await page.evaluate(() => [document.getElementById('share-start').textContent,
            document.getElementById('share-address').textContent]), [startTexts[starts], expected], name);
          await page.press('Escape');
          await page.waitFor(() => document.getElementById('share-box').hidden, undefined, { what: 'the QR code to close' });
          // The link button gives the moment's link by the same rule, a long one too; the lesson
          // goes on from the moment shown.
          if (starts === 'menu') continue;
          await page.click('#link');
          await page.waitFor(() => window.gaikaku.link !== '', undefined, { what: `the link ${name}` });
          assert.equal(await page.evaluate(() => window.gaikaku.link), link, `the link button ${name}`);
          await playScript(page, '{down}');
          assertSameFrame(await canvasFrame(page), replayFrame(`${shown}{down}`), `${shown}{down} after the code`);
        } finally {
          await page.close();
        }
      }
    });
  });

  const sizes = [
    { name: 'a projector\'s 1280x800 window', width: 1280, height: 800, scale: 1 },
    { name: 'an iPad\'s 1024x768 window at 2x', width: 1024, height: 768, scale: 2 },
  ];
  for (const { name, ...size } of sizes) {
    test(`the QR code of the page's address, in ${name}; closed by Escape and by a tap`, {
      skip: !can.fractionalScale && size.scale !== Math.round(size.scale) && 'whole scales only',
    }, async () => {
      await withSite(async ({ server }) => {
        const page = await openSite(`${server.url}index.html#log`, size);
        try {
          const button = await page.evaluate(() => {
            const r = document.getElementById('share').getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
          });
          assert.ok(button.left >= 0 && button.top >= 0 && button.right <= size.width && button.bottom <= size.height,
            `the button is on the screen: ${JSON.stringify(button)}`);
          for (const closing of ['Escape', 'tap']) {
            await page.click('#share');
            await page.waitFor(() => !document.getElementById('share-box').hidden, undefined, { what: 'the QR code' });
            assert.equal(decode(await page.screenshot()), `${server.url}index.html`);
            if (closing === 'Escape') await page.press('Escape');
            else await page.pointerPress(size.width / 2, size.height / 2, 'mouse');
            await page.waitFor(() => document.getElementById('share-box').hidden, undefined, { what: 'the QR code to close' });
          }
        } finally {
          await page.close();
        }
      });
    });
  }
});
