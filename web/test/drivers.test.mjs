// The driver layer itself, in the engine GAIKAKU_ENGINE names, on a small page of its own: that
// keys arrive with the code, key and location asked for (the lesson page reads only the code, so
// its tests cannot tell a NumLock-off key from a NumLock-on one), that pointers, holds, the
// viewport, the device scale, screenshots, canvas reads, the record and downloads are what the
// tests take them to be.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { isEngineFailure } from './drivers/index.mjs';
import { decodePng, engine, launchBrowser, retryingEngineFailure, test } from './helpers.mjs';
import { cannot } from './operations.mjs';

const { can } = engine;
const noTouch = cannot.touch;

// A page that logs its input events, shows a block of known colour and offers a download.
const fixture = `<!doctype html>
<html><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:">
<style>
  html, body { margin: 0; height: 100%; overflow: hidden; background: #123456; }
  #block { position: fixed; left: 10px; top: 20px; width: 30px; height: 40px; background: #ff8000; }
  #target { position: fixed; left: 200px; top: 100px; width: 100px; height: 80px; background: #204020; touch-action: none; }
  canvas { position: fixed; left: 400px; top: 100px; }
</style></head>
<body><div id="block"></div><div id="target"></div><canvas id="canvas" width="4" height="2"></canvas>
<a id="save" download="picture.png" href="#">save</a>
<script>
  window.events = [];
  // An error thrown by the page's own code (one thrown by a test's script may lose its message).
  window.failLater = (message) => setTimeout(() => { throw new Error(message); });
  const started = performance.now();
  for (const type of ['keydown', 'keyup']) {
    addEventListener(type, (e) => { events.push({ type, code: e.code, key: e.key, location: e.location, repeat: e.repeat }); e.preventDefault(); });
  }
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'touchstart', 'touchend', 'click']) {
    addEventListener(type, (e) => events.push({ type, pointerType: e.pointerType, x: e.clientX, y: e.clientY,
      target: e.target.id, t: performance.now() - started }));
  }
  const context = document.getElementById('canvas').getContext('2d');
  const image = context.createImageData(4, 2);
  image.data.set([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 255,
    250, 251, 252, 255, 0, 0, 0, 255, 128, 128, 128, 255, 9, 8, 7, 255]);
  context.putImageData(image, 0, 0);
  const save = document.getElementById('save');
  save.href = URL.createObjectURL(new Blob([new Uint8Array([137, 80, 78, 71, 0, 255])], { type: 'image/png' }));
</script></body></html>`;

let browser;
let dir;
let url;
before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'gaikaku-driver-'));
  const file = join(dir, 'fixture.html');
  writeFileSync(file, fixture);
  url = pathToFileURL(file).href;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

async function withFixture(options, body) {
  const page = await browser.open(url, options);
  try {
    await page.waitFor(() => document.readyState === 'complete' && window.events);
    await body(page);
  } finally {
    await page.close();
  }
}

// The driver's record of the page (page.record()) once `enough(record)`, or after 10 s.
async function recordWhen(page, enough) {
  for (const end = Date.now() + 10000; ;) {
    const record = await page.record();
    if (enough(record) || Date.now() > end) return record;
    await page.sleep(20);
  }
}

const events = (page, type) => page.evaluate((t) => window.events.filter((e) => e.type === t), type);

describe('keys', () => {
  const cases = [
    { code: 'Digit2', key: '2', location: 0 },
    { code: 'Numpad8', key: '8', location: 3 },
    { code: 'Numpad8', numLock: false, key: 'ArrowUp', location: 3 },
    { code: 'Numpad1', numLock: false, key: 'End', location: 3 },
    { code: 'Numpad5', numLock: false, key: 'Clear', location: 3 },
    { code: 'KeyA', key: 'a', location: 0 },
    { code: 'ArrowRight', key: 'ArrowRight', location: 0 },
    { code: 'Space', key: ' ', location: 0 },
    { code: 'Enter', key: 'Enter', location: 0 },
    { code: 'Tab', key: 'Tab', location: 0 },
    { code: 'Escape', key: 'Escape', location: 0 },
  ];
  for (const { code, numLock = true, key, location } of cases) {
    const skip = !numLock && !can.numLockOffKeys.includes(code) &&
      `${engine.name}: WebDriver has no key for ${code} with NumLock off`;
    test(`${code}${numLock ? '' : ' with NumLock off'} arrives as key ${JSON.stringify(key)}`, { skip }, async () => {
      await withFixture({}, async (page) => {
        await page.press(code, { numLock });
        const [down] = await events(page, 'keydown');
        assert.deepEqual(down, { type: 'keydown', code, key, location, repeat: false });
        assert.equal((await events(page, 'keyup')).length, 1);
      });
    });
  }

  // Main-row and keypad keys too: the page's "1" must tell a repeat from a new press.
  for (const code of ['ArrowLeft', 'Digit1', 'Numpad1']) {
    test(`${code} held down ${can.keyRepeat ? 'repeats' : 'sends one keydown (no repeats in this engine)'}`, async () => {
      await withFixture({}, async (page) => {
        for (let i = 0; i < 3; i++) await page.keyDown(code);
        await page.keyUp(code);
        const downs = (await events(page, 'keydown')).map((e) => [e.code, e.repeat]);
        assert.deepEqual(downs, can.keyRepeat ? [[code, false], [code, true], [code, true]] : [[code, false]]);
      });
    });
  }
});

describe('pointers', () => {
  for (const kind of ['mouse', 'touch']) {
    test(`a ${kind} drag arrives as pointer events of type ${kind}`, { skip: kind === 'touch' && noTouch }, async () => {
      await withFixture({ touch: kind === 'touch' }, async (page) => {
        await page.pointerDown(210, 110, kind);
        await page.pointerMove(240, 130);
        await page.pointerMove(270, 150);
        await page.pointerUp();
        const seen = (await page.evaluate(() => window.events))
          .filter((e) => e.type.startsWith('pointer') && e.pointerType === kind);
        const down = seen.find((e) => e.type === 'pointerdown');
        const up = seen.find((e) => e.type === 'pointerup');
        assert.ok(down && up, `pointer events: ${JSON.stringify(seen)}`);
        assert.deepEqual([down.x, down.y, down.target], [210, 110, 'target']);
        assert.deepEqual([up.x, up.y], [270, 150]);
        const moves = seen.filter((e) => e.type === 'pointermove' && e.t > down.t && e.t < up.t);
        assert.ok(moves.some((e) => e.x === 240 && e.y === 130), `moves: ${JSON.stringify(moves)}`);
        if (kind === 'touch') {
          assert.equal((await events(page, 'touchstart')).length, 1);
          assert.equal((await events(page, 'touchend')).length, 1);
        }
      });
    });
  }

  test('a touch page has a coarse pointer and touch points; a plain page has neither', { skip: noTouch }, async () => {
    const screen = () => ({ coarse: matchMedia('(pointer: coarse)').matches, touchPoints: navigator.maxTouchPoints > 0 });
    await withFixture({ touch: true }, async (page) => {
      assert.deepEqual(await page.evaluate(screen), { coarse: true, touchPoints: true });
    });
    await withFixture({}, async (page) => {
      assert.deepEqual(await page.evaluate(screen), { coarse: false, touchPoints: false });
    });
  });

  test('a move in steps passes through the points on the way', async () => {
    await withFixture({}, async (page) => {
      await page.pointerDown(210, 110);
      await page.pointerMove(250, 150, { steps: 4 });
      await page.pointerUp();
      const moves = (await events(page, 'pointermove')).filter((e) => e.target === 'target').map((e) => [e.x, e.y]);
      for (const point of [[220, 120], [230, 130], [240, 140], [250, 150]]) {
        assert.ok(moves.some(([x, y]) => x === point[0] && y === point[1]), `${point} in ${JSON.stringify(moves)}`);
      }
    });
  });

  test('two fingers: each its own pointer, down, moved and lifted', { skip: noTouch }, async () => {
    await withFixture({ touch: true }, async (page) => {
      await page.touches([[210, 110]]);
      await page.touches([[210, 110], [280, 160]]);
      await page.touches([[230, 120], [260, 150]]);
      await page.touches([]);
      const seen = (await page.evaluate(() => window.events)).filter((e) => e.type.startsWith('pointer') && e.pointerType === 'touch');
      const downs = seen.filter((e) => e.type === 'pointerdown');
      assert.deepEqual(downs.map((e) => [e.x, e.y]), [[210, 110], [280, 160]]);
      const ups = seen.filter((e) => e.type === 'pointerup').map((e) => [e.x, e.y]).sort((a, b) => a[0] - b[0]);
      assert.deepEqual(ups, [[230, 120], [260, 150]]);
    });
  });

  test('a turn of the mouse wheel arrives as a wheel event', { skip: cannot.wheel }, async () => {
    await withFixture({}, async (page) => {
      await page.evaluate(() => addEventListener('wheel', (e) => window.events.push({ type: 'wheel', x: e.clientX, y: e.clientY, dy: e.deltaY })));
      await page.wheel(250, 140, 0, 300);
      const [wheel] = await page.waitFor(() => window.events.filter((e) => e.type === 'wheel').length && window.events.filter((e) => e.type === 'wheel'));
      assert.deepEqual([wheel.x, wheel.y], [250, 140]);
      assert.ok(wheel.dy > 0, `wheel delta ${wheel.dy}`);
    });
  });

  test('a pinch: by two fingers it arrives as two touches; on a trackpad as wheel events with Ctrl, zooming a page that lets it', {
    skip: !can.pinch && `${engine.name}: its driver has no pinch gesture`,
  }, async () => {
    const log = () => {
      window.pinchEvents = [];
      for (const type of ['touchmove', 'wheel']) {
        addEventListener(type, (e) => window.pinchEvents.push(`${type}${e.touches ? e.touches.length : ''}${e.ctrlKey ? '+ctrl' : ''}`));
      }
    };
    await withFixture({ touch: true, mobile: false }, async (page) => {
      await page.evaluate(log);
      await page.pinch(300, 200, 2, 'touch');
      assert.ok((await page.evaluate(() => window.pinchEvents)).includes('touchmove2'), 'two fingers moving');
    });
    await withFixture({}, async (page) => {
      await page.evaluate(log);
      await page.pinch(300, 200, 2, 'mouse');
      assert.ok((await page.evaluate(() => window.pinchEvents)).includes('wheel+ctrl'), 'a wheel with Ctrl');
      await page.waitFor(() => visualViewport.scale > 1.5, undefined, { what: 'the page to zoom' });
    });
  });

  test('a held pointer stays down for the time held', async () => {
    await withFixture({}, async (page) => {
      await page.pointerDown(250, 140);
      assert.equal((await events(page, 'pointerdown')).length, 1, 'down as soon as pressed');
      // Held across other input and, by the page's clock, 400 ms after the press was seen.
      await page.press('KeyA');
      await page.waitFor(() => events.some((e) => e.type === 'keyup'), undefined, { what: 'the key while held' });
      await page.waitFor(() => performance.now() - started >= events.find((e) => e.type === 'pointerdown').t + 400,
        undefined, { what: '400 ms by the page\'s clock' });
      assert.deepEqual(await events(page, 'pointerup'), [], 'still down after the time held');
      await page.pointerUp();
      assert.equal((await events(page, 'pointerup')).length, 1, 'up as soon as let go');
    });
  });

  test(`tap and click hit the middle of the element${can.touch ? '' : ' (click only)'}`, async () => {
    await withFixture({ touch: can.touch }, async (page) => {
      if (can.touch) await page.tap('#target');
      await page.click('#target');
      const clicks = await events(page, 'click');
      assert.deepEqual(clicks.map((e) => [e.x, e.y, e.target]), (can.touch ? [[250, 140, 'target']] : []).concat([[250, 140, 'target']]));
    });
  });
});

describe('window and pixels', () => {
  for (const scale of [1, 2, 1.5]) {
    const skip = !can.fractionalScale && !Number.isInteger(scale) && `${engine.name}: whole device scales only`;
    test(`viewport, device scale ${scale} and a screenshot in device pixels`, { skip }, async () => {
      await withFixture({ width: 800, height: 600, scale }, async (page) => {
        assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]), [800, 600, scale]);
        const shot = decodePng(await page.screenshot());
        assert.deepEqual([shot.width, shot.height], [800 * scale, 600 * scale]);
        const at = (x, y) => Array.from(shot.pixels.slice((y * shot.width + x) * shot.channels, (y * shot.width + x) * shot.channels + 3));
        // The block covers CSS px 10-40 across and 20-60 down.
        assert.deepEqual(at(Math.ceil(10 * scale), Math.ceil(20 * scale)), [0xff, 0x80, 0x00]);
        assert.deepEqual(at(Math.ceil(40 * scale) - 1, Math.ceil(60 * scale) - 1), [0xff, 0x80, 0x00]);
        assert.deepEqual(at(Math.ceil(10 * scale) - 1, Math.ceil(20 * scale)), [0x12, 0x34, 0x56]);
        assert.deepEqual(at(Math.ceil(40 * scale), Math.ceil(60 * scale)), [0x12, 0x34, 0x56]);
        await page.resizeViewport(640, 700);
        await page.waitFor(() => innerWidth === 640 && innerHeight === 700);
        assert.equal(await page.evaluate(() => devicePixelRatio), scale);
      });
    });
  }

  test('canvas pixels are read exactly through the page', async () => {
    await withFixture({}, async (page) => {
      const { width, height, rgba } = await page.canvasPixels('#canvas');
      assert.deepEqual([width, height], [4, 2]);
      assert.deepEqual(Array.from(rgba), [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 255,
        250, 251, 252, 255, 0, 0, 0, 255, 128, 128, 128, 255, 9, 8, 7, 255]);
    });
  });
});

describe('record and downloads', () => {
  test('errors and refused loads are recorded; a clean page records none', async () => {
    await withFixture({}, async (page) => {
      assert.deepEqual(await page.record().then((r) => [r.problems, r.blocked]), [[], []]);
      await page.evaluate(() => {
        console.error('one');
        window.failLater('two');
        Promise.reject(new Error('three'));
        fetch('http://127.0.0.1:9/four').catch(() => {});
        const image = new Image();
        image.src = 'http://127.0.0.1:9/five.png';
        document.body.append(image);
      });
      // WebKit gives an uncaught error of a file:// page to the page as "Script error." only.
      const uncaught = engine.name === 'webkit' ? 'page error: Script error.' : 'two';
      const words = ['one', uncaught, 'three'];
      const refused = [['connect-src', '/four'], ['img-src', '/five.png']];
      const seen = ({ problems: p, blocked: b }) => words.every((word) => p.some((line) => line.includes(word))) &&
        refused.every(([rule, name]) => b.some((line) => line.startsWith(rule) && line.includes(name)));
      // The refused loads and the late error come when the engine gets to them.
      const { problems, blocked } = await recordWhen(page, seen);
      for (const word of words) {
        assert.ok(problems.some((p) => p.includes(word)), `${word} in ${JSON.stringify(problems)}`);
      }
      for (const [rule, name] of refused) {
        assert.ok(blocked.some((b) => b.startsWith(rule) && b.includes(name)), `${rule} ${name} in ${JSON.stringify(blocked)}`);
      }
    });
  });

  test('a download is captured with its bytes, from a click on the link or from script', async () => {
    await withFixture({}, async (page) => {
      await page.click('#save');
      await page.evaluate(() => {
        const link = document.createElement('a');
        link.download = 'notes.txt';
        link.href = 'data:text/plain;base64,' + btoa('外角'.length + ' marks');
        link.click();
      });
      const files = await page.downloads();
      assert.deepEqual(files.map(({ name, type, bytes }) => [name, type, Array.from(bytes)]), [
        ['picture.png', 'image/png', [137, 80, 78, 71, 0, 255]],
        ['notes.txt', 'text/plain', Array.from(Buffer.from('2 marks'))],
      ]);
      assert.equal(await page.evaluate(() => location.href.endsWith('fixture.html')), true, 'the page stayed');
    });
  });
});

// The retry of a check that the engine itself failed under (helpers.mjs): once, and said.
describe('a check the engine failed under is retried once, and says so; a failed check is not', () => {
  const crash = () => Object.assign(new Error('session deleted because of page crash or hang'), { name: 'WebDriverError' });
  const failed = () => new assert.AssertionError({ message: 'pixels differ', actual: 1, expected: 2 });
  // Runs a check that throws the given errors in turn (then passes): how it ended, how many
  // tries it took and what it said.
  async function run(errors) {
    const said = [];
    let tries = 0;
    const check = async () => {
      const error = errors[tries++];
      if (error) throw error;
      return 'passed';
    };
    const outcome = await retryingEngineFailure({ diagnostic: (line) => said.push(line) }, check)
      .then((value) => value, (error) => error);
    return { outcome, tries, said };
  }

  test('the engine failing once: passed on the second try, the retry told', async () => {
    const { outcome, tries, said } = await run([crash()]);
    assert.equal(outcome, 'passed');
    assert.equal(tries, 2);
    assert.equal(said.length, 1);
    assert.match(said[0], /^retried once: .* failed itself, not the check \(WebDriverError: session deleted/);
  });

  test('a failed check fails at once, with no retry', async () => {
    const { outcome, tries, said } = await run([failed()]);
    assert.ok(outcome instanceof assert.AssertionError);
    assert.deepEqual([tries, said], [1, []]);
  });

  test('the engine failing twice fails', async () => {
    const { outcome, tries } = await run([crash(), crash()]);
    assert.equal(outcome.name, 'WebDriverError');
    assert.equal(tries, 2);
  });

  test('what counts as the engine failing', () => {
    const named = (name, message) => Object.assign(new Error(message), { name });
    for (const error of [crash(), named('WebDriverError', 'unknown error'), named('NoSuchSessionError', 'no session'),
      new Error('page.evaluate: Target crashed'), named('TargetCloseError', 'Protocol error: Target closed'),
      Object.assign(new Error('MiniBrowser in automation mode: no answer in 30000 ms'), { engineFailure: true })]) {
      assert.equal(isEngineFailure(error), true, error.message);
    }
    for (const error of [failed(), new Error('the program to wait for a key: no answer in 5000 ms'),
      named('JavascriptError', 'window.gaikaku is undefined'), 'a string']) {
      assert.equal(isEngineFailure(error), false, String(error.message ?? error));
    }
  });
});
