// Start-up of the page from file:// in the engine GAIKAKU_ENGINE names (Chromium by default):
// time from navigation start to the first menu frame painted, and to the painted answer to a
// first key pressed as soon as that frame is there, side by side with a bare page that puts one
// black 640 x 400 frame on a canvas and answers a key with a grey one (fresh loads taken in turn,
// medians and their ratios, against the bounds below), the same page opened by a link to a
// moment of 1,000 keys and by one of 20,000 (their first frames against the plain page's, and
// the bare page opened by the longer link's address beside them: what the browser itself pays
// for an address of 200,000 characters), and the size of the file.
// Both pages' first frame is measured as painted, the way the answer to the key is: from the
// first putImageData to the end of the display frame that paints it. The page's own mark, taken
// right after its putImageData, is also printed, but it is not a fair comparison: it includes
// the style and layout the page forces before its first frame, but not the bare page's, which
// runs later, in the display frame. Measured as painted, both pages pay for their first style,
// layout and paint. This does not loosen the bound; it applies it to the same thing on both sides.
// Usage: [GAIKAKU_ENGINE=firefox] node --experimental-websocket startup.mjs [RUNS] [--phases]
//          [--beside=OTHER.html] [--class]
//   (GAIKAKU_PAGE names the page; see helpers.mjs)
//   --class   also serves the site (GAIKAKU_SITE, GAIKAKU_CLASS_FILES) on loopback beside a
//             nats-server of its own, and loads in the same turns the site's page and the same
//             page joined to a class (#class=CODE&seat=1: class/class.js loaded and connecting),
//             in a browser set up as the site's tests set it up, and prints the pupil's page
//             beside the plain one; then, for the class page, waits for class/class.js to have
//             run and joined, and prints when it was added and, where that was after the first
//             key's answer, the longest the page's thread was busy from then on until the class
//             joined (what a key pressed then would wait for)
//   --beside  also loads another build of the page (an earlier one, say) in the same turns, with
//             no link and by the two links, and prints its medians and ratios beside this one's
//   --phases  also loads a copy of the page with marks added at the steps of its start, and
//             prints when each step began (medians), to see where the time goes.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { engine, launchBrowser, pagePath, pageUrl } from './helpers.mjs';

const args = process.argv.slice(2);
const runs = Number(args.find((a) => /^\d+$/.test(a)) ?? 15);
const phases = args.includes('--phases');
const withClass = args.includes('--class');
const beside = args.find((a) => a.startsWith('--beside='))?.slice('--beside='.length);
const bytes = readFileSync(pagePath);
// The bounds the page is held to, as ratios to the bare page's medians.
const FRAME_BOUND = 1.4, KEY_BOUND = 1.3;
// The bounds of a page opened by a link, as ratios to its first frame with no link: a link of
// 1,000 keys, and one of 20,000.
const LINK_BOUND = 1.1, LONG_LINK_BOUND = 1.5;
const gzipped = gzipSync(bytes, { level: 9 }).length;

// The least a page can do to show the picture's first frame: one black frame by putImageData.
const bare = `<!doctype html>
<html lang="ja"><head><meta charset="utf-8"><title>bare</title></head>
<body style="margin:0;background:#000">
<canvas id="screen" width="640" height="400"></canvas>
<script>
var context = document.getElementById('screen').getContext('2d', { alpha: false });
var image = context.createImageData(640, 400);
new Uint32Array(image.data.buffer).fill(0xff000000);
context.putImageData(image, 0, 0);
performance.mark('gaikaku-first-frame');
addEventListener('keydown', function () {
  new Uint32Array(image.data.buffer).fill(0xff808080);
  context.putImageData(image, 0, 0);
}, { once: true });
</script>
</body></html>
`;
const dir = mkdtempSync(join(tmpdir(), 'gaikaku-startup-'));
const barePath = join(dir, 'bare.html');
writeFileSync(barePath, bare);

// The steps of the page's start, each marked where its code begins in the built (minified) page:
// [name, what to find, what to put in its place].
const mark = (name) => `performance.mark(${JSON.stringify(name)})`;
const steps = [
  ['head parsed', /<head>/, `<head><script>${mark('head parsed')}</script>`],
  ['module unpacked', /WebAssembly\.compile\(([\w$]+)\)\.then\(function\(([\w$]+)\)\{/,
    (_, bytes, module) => `${mark('module unpacked')},WebAssembly.compile(${bytes}).then(function(${module}){${mark('module compiled')};`],
  ['module compiled', null],
  ['runtime script', /<script>(\/\/# allFunctionsCalledOnLoad\n)?var createGaikaku/,
    (found) => `<script>${mark('runtime script')}</script>${found}`],
  ['page script', /\(function\(\)\{"use strict";/, (found) => `${found}${mark('page script')};`],
  ['page parsed', /function ([\w$]+)\(\)\{if\(!window\.gaikakuModule\)/,
    (found) => found.replace('{if', `{${mark('page parsed')};if`)],
  ['main', /onRuntimeInitialized:\(\)=>([\w$]+)\._main\(/, (_, module) => `onRuntimeInitialized:()=>(${mark('main')},0)||${module}._main(`],
  ['layout arranged', /arrange:\(\)=>([\w$]+)\(/, (_, arrange) => `arrange:()=>(${mark('layout arranged')},0)||${arrange}(`],
  ['frame composed', /present:([\w$]+),/,
    (_, present) => `present:function(i,s,a){if(!window.gaikaku.frames)${mark('frame composed')};return ${present}(i,s,a)},`],
];
const markedPath = join(dir, 'marked.html');
if (phases) {
  let html = bytes.toString('utf8');
  for (const [name, find, replace] of steps) {
    if (!find) continue;
    if (!find.test(html)) console.log(`(step "${name}" not found in this build of the page)`);
    html = html.replace(find, replace);
  }
  writeFileSync(markedPath, html);
}

// Runs in both pages before their own scripts: marks the first frame (the first putImageData,
// 'gaikaku-frame-put') and the end of the display frame that paints it ('gaikaku-frame-painted':
// the task after its rendering update); then the first key's arrival ('gaikaku-key'), the frame
// that answers it (the next putImageData) and the end of the display frame that paints that
// answer ('gaikaku-answer-painted'), in the same way.
function watchAnswer() {
  // Where class/class.js is added to the page after the first key's answer was painted: the
  // longest the page's thread is busy from then until the class has joined (a message the page
  // sends itself over and over; the longest gap between two taken). Not where it is added before,
  // so as not to disturb the first frame and key; its cost is then in theirs.
  const append = Node.prototype.appendChild;
  Node.prototype.appendChild = function (node) {
    const result = append.call(this, node);
    if (node.tagName !== 'SCRIPT' || !/\/class\/class\.js$/.test(node.src) || window.gaikakuClassBusy) return result;
    const busy = window.gaikakuClassBusy = { inserted: performance.now(), most: 0, done: false, before: false };
    if (!performance.getEntriesByName('gaikaku-answer-painted').length) {
      busy.before = true;
      return result;
    }
    const channel = new MessageChannel();
    let last = performance.now();
    channel.port1.onmessage = () => {
      const now = performance.now();
      busy.most = Math.max(busy.most, now - last);
      last = now;
      busy.joined = window.gaikakuClass?.state === 'online';
      if (busy.joined || now - busy.inserted > 10000) busy.done = true;
      else channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
    return result;
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let framed = false, keyed = false, answered = false;
  const painted = (name) => requestAnimationFrame(() => setTimeout(() => performance.mark(name), 0));
  addEventListener('keydown', () => {
    if (keyed) return;
    keyed = true;
    performance.mark('gaikaku-key');
  }, { capture: true });
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    if (!framed) {
      framed = true;
      performance.mark('gaikaku-frame-put');
      painted('gaikaku-frame-painted');
    } else if (keyed && !answered) {
      answered = true;
      performance.mark('gaikaku-answer');
      painted('gaikaku-answer-painted');
    }
    return result;
  };
}

// Resolves once the page has marked its first frame: at once where it has, else as the mark is
// taken. Polling for it instead would press the key one polling interval late, more so for a
// page whose first frame follows its load event (the driver's open returns at that event).
function firstFrame() {
  return new Promise((resolve, reject) => {
    const marked = (entries) => entries.some((entry) => entry.name === 'gaikaku-first-frame');
    if (marked(performance.getEntriesByType('mark'))) return resolve(true);
    const timer = setTimeout(() => reject(new Error('no first frame within 10 s')), 10000);
    new PerformanceObserver((list, observer) => {
      if (!marked(list.getEntries())) return;
      observer.disconnect();
      clearTimeout(timer);
      resolve(true);
    }).observe({ type: 'mark' });
  });
}

// One fresh load: navigation start to the first frame painted, to the page's own first-frame
// mark, and to the first paint that shows it (first contentful paint, where the engine reports
// paints); then a key pressed as soon as the first frame is there (its mark), and navigation
// start to its answer painted.
async function load(browser, url) {
  const page = await browser.open(url, { width: 1280, height: 900, initScripts: [watchAnswer] });
  try {
    await page.evaluate(firstFrame);
    await page.press('Digit4');
    return await page.waitFor(() => {
      const mark = performance.getEntriesByName('gaikaku-first-frame')[0];
      const framePainted = performance.getEntriesByName('gaikaku-frame-painted')[0];
      const answer = performance.getEntriesByName('gaikaku-answer-painted')[0];
      const paints = (PerformanceObserver.supportedEntryTypes ?? []).includes('paint');
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      if (!mark || !framePainted || !answer || (paints && !paint)) return null;
      const navigation = performance.getEntriesByType('navigation')[0];
      const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]));
      return {
        frame: framePainted.startTime, mark: mark.startTime, paint: paint ? paint.startTime : null,
        received: navigation.responseEnd, parsed: navigation.domInteractive, key: marks['gaikaku-key'],
        answered: answer.startTime, marks,
      };
    }, undefined, { what: `the first key's answer painted (${url.slice(0, 80)})` }).then(async (sample) => {
      if (!url.includes('#class=')) return sample;
      const ran = await page.waitFor(() => {
        const busy = window.gaikakuClassBusy;
        return busy && (busy.before || busy.done) ? busy : null;
      }, undefined, { what: `class.js to have run and joined (${url.slice(0, 80)})`, timeout: 15000 });
      if (!ran.before && !ran.joined) throw new Error(`class.js did not join within 10 s: ${JSON.stringify(ran)}`);
      return { ...sample, classInserted: ran.inserted, classTask: ran.before ? null : ran.most };
    });
  } finally {
    await page.close();
  }
}

const loadAtStart = loadavg();
const browser = await launchBrowser();
// A link to the moment after a thousand keys: a hexagon edited 995 times, gathered.
const linkScript = '4' + '{right}{up}{left}{down}{right}'.repeat(199) + '1' + 'xxx';
const linkUrl = `${pageUrl}#keys=${encodeURIComponent(linkScript)}`;
// A link of as many keys as a moment may have (kMomentKeysMost, shell/moment.h): the same
// hexagon edited 19,995 times, gathered.
const longScript = '4' + '{right}{up}{left}{down}{right}'.repeat(3999) + '1' + 'xxx';
const longUrl = `${pageUrl}#keys=${encodeURIComponent(longScript)}`;
const samples = { page: [], bare: [], marked: [], link: [], long: [], bareLong: [], beside: [], besideLink: [], besideLong: [], site: [], class: [] };
// The site served with a class, for --class: a broker, the web server, the two addresses.
let served = null;
if (withClass) {
  const { startBroker } = await import('./class-parts.mjs');
  const { serveClassSite } = await import('../class/web-server.mjs');
  const here = dirname(fileURLToPath(import.meta.url));
  const broker = await startBroker(1);
  const web = await serveClassSite({
    site: resolve(process.env.GAIKAKU_SITE ?? join(here, '../../build/web/site')),
    classFiles: resolve(process.env.GAIKAKU_CLASS_FILES ?? join(here, '../../build/web/class')),
    classJson: { nats: broker.servers },
  });
  const root = `http://127.0.0.1:${web.address().port}/`;
  const { launchSite } = await import('./drivers/index.mjs');
  served = {
    browser: await launchSite(),
    site: `${root}index.html`, class: `${root}index.html#class=${broker.classes[0].code}&seat=1`,
    stop: async () => {
      await served.browser.close();
      await new Promise((done) => { web.closeAllConnections(); web.close(done); });
      await broker.stop();
    },
  };
}
try {
  for (let i = 0; i < runs; i++) {
    if (served) {
      samples.site.push(await load(served.browser, served.site));
      samples.class.push(await load(served.browser, served.class));
    }
    samples.page.push(await load(browser, pageUrl));
    samples.bare.push(await load(browser, pathToFileURL(barePath).href));
    samples.link.push(await load(browser, linkUrl));
    samples.long.push(await load(browser, longUrl));
    // The bare page opened with the same address: what the browser itself pays for its length.
    samples.bareLong.push(await load(browser, `${pathToFileURL(barePath).href}#keys=${encodeURIComponent(longScript)}`));
    if (phases) samples.marked.push(await load(browser, pathToFileURL(markedPath).href));
    if (beside) {
      const other = pathToFileURL(beside).href;
      samples.beside.push(await load(browser, other));
      samples.besideLink.push(await load(browser, `${other}#keys=${encodeURIComponent(linkScript)}`));
      samples.besideLong.push(await load(browser, `${other}#keys=${encodeURIComponent(longScript)}`));
    }
  }
} finally {
  await browser.close();
  await served?.stop();
  rmSync(dir, { recursive: true, force: true });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const of = (which, field) => samples[which].map((s) => s[field]);
const frames = of('page', 'frame');
const own = samples.page.map((s) => s.frame - s.received);
const ratio = (which, field) => median(of(which, field)) / median(of('bare', field));
console.log(`page: ${pagePath}`);
console.log(`engine: ${engine.name} ${browser.version}`);
console.log(`file size: ${bytes.length} bytes (${(bytes.length / 1024).toFixed(1)} KiB), ` +
  `gzipped ${gzipped} bytes (${(gzipped / 1024).toFixed(1)} KiB)`);
console.log(`navigation start to the first menu frame painted, ${runs} fresh loads: ` +
  `median ${ms(median(frames))}, min ${ms(Math.min(...frames))}, max ${ms(Math.max(...frames))}`);
console.log(`  file read (responseEnd): median ${ms(median(of('page', 'received')))}; HTML parsed and scripts run ` +
  `(domInteractive): median ${ms(median(of('page', 'parsed')))}`);
console.log(`  the page's own part, file read to first frame painted: median ${ms(median(own))}, ` +
  `min ${ms(Math.min(...own))}, max ${ms(Math.max(...own))}`);
console.log(`bare page (one black frame by putImageData), the same loads in turn: first frame painted ` +
  `median ${ms(median(of('bare', 'frame')))}`);
console.log(`the pages' own first-frame marks (right after putImageData, the page's forced first style and ` +
  `layout counted, the bare page's not): ${ms(median(of('page', 'mark')))} / ${ms(median(of('bare', 'mark')))} = ` +
  `${ratio('page', 'mark').toFixed(2)}`);
const paints = of('page', 'paint').every((t) => t !== null) && of('bare', 'paint').every((t) => t !== null);
console.log(paints ? `first contentful paint: ${ms(median(of('page', 'paint')))} / ${ms(median(of('bare', 'paint')))} = ` +
  `${ratio('page', 'paint').toFixed(2)}` : `no paint timing in ${engine.name}`);
const answered = of('page', 'answered');
const bareAnswered = of('bare', 'answered');
const latency = (which) => samples[which].map((s) => s.answered - s.key);
console.log(`navigation start to the first key's answer painted (the key pressed once the first frame is there): ` +
  `median ${ms(median(answered))} against ${ms(median(bareAnswered))} for the bare page; key to answer painted: ` +
  `median ${ms(median(latency('page')))} against ${ms(median(latency('bare')))}`);
const frameRatio = ratio('page', 'frame');
const keyRatio = ratio('page', 'answered');
const verdict = (value, bound) => `${value.toFixed(2)} (bound ${bound.toFixed(2)}: ${value <= bound ? 'within' : 'OVER'})`;
console.log(`RATIOS to the bare page: first frame painted ${verdict(frameRatio, FRAME_BOUND)}; ` +
  `first key answered ${verdict(keyRatio, KEY_BOUND)}`);
if (beside) {
  const other = median(of('beside', 'frame')), otherAnswered = median(of('beside', 'answered'));
  const otherLatency = median(latency('beside'));
  console.log(`beside it, ${beside} (${readFileSync(beside).length} bytes), the same loads in turn: first frame ` +
    `painted median ${ms(other)}, first key answered ${ms(otherAnswered)} (key to answer painted ` +
    `${ms(otherLatency)}); ratios to the bare page ${(other / median(of('bare', 'frame'))).toFixed(2)} and ` +
    `${(otherAnswered / median(bareAnswered)).toFixed(2)}; its own mark ${ratio('beside', 'mark').toFixed(2)}`);
}
if (served) {
  const site = median(of('site', 'frame')), joined = median(of('class', 'frame'));
  const siteKey = median(of('site', 'answered')), joinedKey = median(of('class', 'answered'));
  console.log(`the site's page served on loopback, and the same page joined to a class, the same loads in turn: ` +
    `first frame painted median ${ms(site)} and ${ms(joined)} (class / plain ${(joined / site).toFixed(2)}); ` +
    `first key answered ${ms(siteKey)} and ${ms(joinedKey)} (${(joinedKey / siteKey).toFixed(2)}); key to answer ` +
    `painted ${ms(median(latency('site')))} and ${ms(median(latency('class')))}`);
  const tasks = of('class', 'classTask');
  const inserted = `the class page's class/class.js added at median ${ms(median(of('class', 'classInserted')))} after navigation start`;
  console.log(tasks.every((t) => t !== null) ? `  ${inserted}; the page's thread busy at most ${ms(median(tasks))} at a time from ` +
    `then until it joined (median; max ${ms(Math.max(...tasks))}): what a key pressed then would wait for`
    : `  ${inserted}, before the first key's answer was painted: its cost is in the first key's`);
}
const spread = (values) => `${ms(Math.min(...values))} to ${ms(Math.max(...values))}`;
for (const [which, script, keys, bound] of [['link', linkScript, '1,000', LINK_BOUND], ['long', longScript, '20,000', LONG_LINK_BOUND]]) {
  const linked = of(which, 'frame');
  console.log(`the page opened by a link of ${script.length} characters (${keys} keys), the same loads in turn: ` +
    `first frame painted median ${ms(median(linked))} (${spread(linked)}); RATIO link / no link: ` +
    `${verdict(median(linked) / median(frames), bound)}`);
}
if (beside) {
  const other = median(of('beside', 'frame'));
  console.log(`beside it, the other build opened by the same links: first frame painted median ` +
    `${ms(median(of('besideLink', 'frame')))} and ${ms(median(of('besideLong', 'frame')))}; ratios link / no link ` +
    `${(median(of('besideLink', 'frame')) / other).toFixed(2)} and ${(median(of('besideLong', 'frame')) / other).toFixed(2)}`);
}
const bareLong = of('bareLong', 'frame');
console.log(`the bare page opened by the same address as the link of 20,000 keys, the same loads in turn: first frame ` +
  `painted median ${ms(median(bareLong))} (${spread(bareLong)}) against ${ms(median(of('bare', 'frame')))} without it: ` +
  `the browser's own part of the link, ${ms(median(bareLong) - median(of('bare', 'frame')))}; the page's link / no ` +
  `link with that taken off: ${((median(of('long', 'frame')) - (median(bareLong) - median(of('bare', 'frame')))) / median(frames)).toFixed(2)}`);
if (phases) {
  console.log('steps of the page\'s start in the marked copy (median time from navigation start, and the step\'s share):');
  // In the order they came: the module compiles beside the page's reading.
  const names = ['head parsed', ...steps.slice(1).map(([name]) => name), 'gaikaku-first-frame', 'gaikaku-frame-painted']
    .map((name) => [name, samples.marked.map((s) => s.marks[name]).filter((t) => t !== undefined)])
    .filter(([, times]) => times.length).sort((a, b) => median(a[1]) - median(b[1])).map(([name]) => name);
  const labels = { 'gaikaku-first-frame': 'first frame (mark)', 'gaikaku-frame-painted': 'first frame painted' };
  let previous = median(samples.marked.map((s) => s.received));
  console.log(`  ${'file read'.padEnd(22)} ${ms(previous).padStart(9)}`);
  for (const name of names) {
    const times = samples.marked.map((s) => s.marks[name]).filter((t) => t !== undefined);
    if (!times.length) continue;
    const at = median(times);
    console.log(`  ${(labels[name] ?? name).padEnd(22)} ${ms(at).padStart(9)}  (+${ms(at - previous)})`);
    previous = at;
  }
}
console.log(`machine: ${cpus().length} x ${cpus()[0]?.model ?? 'unknown CPU'}; load average (1, 5, 15 min) ` +
  `${loadAtStart.map((l) => l.toFixed(1)).join(', ')} at the start, ${loadavg().map((l) => l.toFixed(1)).join(', ')} at the end`);
