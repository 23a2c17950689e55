// The page's 「画像を保存」 button in the engine GAIKAKU_ENGINE names: a PNG download named by date
// and time, the picture on show in the palette's exact colours (or, chosen 「白地で保存」, the paper
// palette's, each angle dot with its shape), every picture pixel a 2 x 2 block.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';

import {
  HEIGHT, WIDTH, assertSameFrame, canvasFrame, launchBrowser, palette, paperPalette, playScript, readIndexedPng, replayFrame,
  replayPaperPng, test, waitIdle,
} from './helpers.mjs';
import { enterFullscreen, settle, status, textOf, withPageAt } from './operations.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const saveBoxShown = (page) => page.evaluate(() => !document.getElementById('save-box').hidden);

// Clicks 「画像を保存」, then the choice `choice` (a selector) of the two it offers, and returns the
// one file the page offered for download since the last save.
async function save(page, choice = '#save-screen') {
  const before = (await page.downloads()).length;
  await page.click('#save');
  assert.equal(await saveBoxShown(page), true, 'the save offers its choices');
  await page.click(choice);
  assert.equal(await saveBoxShown(page), false, 'a choice closes the choices');
  await page.waitFor((n) => window.gaikaku.saved > n, before, { what: 'the picture to be saved' });
  const files = (await page.downloads()).slice(before);
  assert.equal(files.length, 1, 'one download per click');
  assert.equal(files[0].type, 'image/png');
  return files[0];
}

test('「画像を保存」 downloads the picture on show: 1280 x 800, the palette\'s colours, named by date and time', async () => {
  await withPageAt(browser, { width: 1366, height: 768 }, async (page) => {
    const script = '3{up}{up}{right}44882';
    await playScript(page, script);
    assert.equal(await textOf(page, '#save'), '画像を保存');
    const framesBefore = (await status(page)).frames;
    const started = new Date();
    const { name, bytes } = await save(page);
    // gaikaku-YYYY-MM-DD-HHMMSS.png in local time, within the seconds the test took.
    const match = /^gaikaku-(\d{4})-(\d{2})-(\d{2})-(\d{2})(\d{2})(\d{2})\.png$/.exec(name);
    assert.ok(match, name);
    const named = new Date(+match[1], match[2] - 1, +match[3], +match[4], +match[5], +match[6]);
    assert.ok(named >= new Date(started.getTime() - 1000) && named <= new Date(), `${name} at ${started}`);

    const png = readIndexedPng(bytes);
    assert.equal(png.width, 2 * WIDTH);
    assert.equal(png.height, 2 * HEIGHT);
    assert.deepEqual(png.colours, palette, 'the colour table is the palette');
    const frame = replayFrame(script);
    let wrong = 0;
    for (let y = 0; y < png.height; y++) {
      for (let x = 0; x < png.width; x++) {
        if (png.pixels[y * png.width + x] !== frame[(y >> 1) * WIDTH + (x >> 1)]) wrong++;
      }
    }
    assert.equal(wrong, 0, `${wrong} pixels of the saved picture differ from the replay tool's`);

    // Saving is no key for the lesson, and the lesson goes on as before.
    await settle(page);
    assert.equal((await status(page)).frames, framesBefore, 'the save drew no frame');
    await playScript(page, '6');
    const again = readIndexedPng((await save(page)).bytes);
    const next = replayFrame(`${script}6`);
    assert.ok(again.pixels.every((p, i) => p === next[(Math.floor(i / png.width) >> 1) * WIDTH + ((i % png.width) >> 1)]),
      'the second picture is the one on show then');
  });
});

// The saved picture: its size, and whether its colour numbers are those of the replay tool's
// frame after `script` (or of `frame`), each a 2 x 2 block.
function assertSavedPicture(png, script, frame = replayFrame(script)) {
  assert.equal(png.width, 2 * WIDTH);
  assert.equal(png.height, 2 * HEIGHT);
  let wrong = 0;
  for (let i = 0; i < png.pixels.length; i++) {
    if (png.pixels[i] !== frame[(Math.floor(i / png.width) >> 1) * WIDTH + ((i % png.width) >> 1)]) wrong++;
  }
  assert.equal(wrong, 0, `${wrong} pixels of the saved picture differ from the replay tool's`);
}

test('「白地で保存」 downloads the same picture on a white ground, in the paper palette; the screen keeps its colours', async () => {
  await withPageAt(browser, { width: 1366, height: 768 }, async (page) => {
    const script = '4{right}{right}44882';
    await playScript(page, script);
    assert.deepEqual([await textOf(page, '#save-screen'), await textOf(page, '#save-paper')],
      ['画面の色で保存', '白地で保存']);
    const framesBefore = (await status(page)).frames;
    const { name, bytes } = await save(page, '#save-paper');
    // Named as the white-ground picture, and the status line names that file.
    assert.match(name, /^gaikaku-\d{4}-\d{2}-\d{2}-\d{6}-白地\.png$/);
    assert.equal(await textOf(page, '#status-line'), `白地の画像を保存しました: ダウンロード/${name}`);
    const png = readIndexedPng(bytes);
    assert.deepEqual(png.colours, paperPalette, 'the colour table is the paper palette');
    assert.deepEqual(png.colours[0], [255, 255, 255], 'a white ground');
    // The replay tool's paper picture of the same keys: the frame's palette numbers but for
    // ground pixels round the angle dots, which take the dots' colours (their shapes).
    const paper = readIndexedPng(replayPaperPng(script));
    assert.equal(paper.width, WIDTH);
    const frame = replayFrame(script);
    let marked = 0;
    for (let i = 0; i < frame.length; i++) {
      if (paper.pixels[i] === frame[i]) continue;
      assert.ok(frame[i] === 0 && paper.pixels[i] >= 1 && paper.pixels[i] <= 6,
        `replay's paper pixel (${i % WIDTH}, ${Math.floor(i / WIDTH)}): ${paper.pixels[i]} over ${frame[i]}`);
      marked++;
    }
    assert.ok(marked > 0, 'the dots have their shapes on paper');
    assertSavedPicture(png, script, paper.pixels);
    await settle(page);
    assert.equal((await status(page)).frames, framesBefore, 'the save drew no frame');
    assertSameFrame(await canvasFrame(page), replayFrame(script), 'the screen keeps its colours');
    // Then the screen's colours again, from the same menu.
    const screenSave = await save(page);
    assert.match(screenSave.name, /^gaikaku-\d{4}-\d{2}-\d{2}-\d{6}\.png$/);
    assert.equal(await textOf(page, '#status-line'), `画像を保存しました: ダウンロード/${screenSave.name}`);
    const screen = readIndexedPng(screenSave.bytes);
    assert.deepEqual(screen.colours, palette);
    assertSavedPicture(screen, script);
  });
});

test('the save\'s choices close without saving on 「やめる」, a tap beside them, and a key (which the lesson still gets)', async () => {
  await withPageAt(browser, { width: 1280, height: 800 }, async (page) => {
    await playScript(page, '3');
    const before = (await page.downloads()).length;
    const framesBefore = (await status(page)).frames;
    await page.click('#save');
    await page.click('#save-cancel');
    assert.equal(await saveBoxShown(page), false, 'やめる');
    await page.click('#save');
    // Beside the choices, over the picture: no drag reaches the lesson either.
    await page.pointerPress(20, 20, 'mouse');
    assert.equal(await saveBoxShown(page), false, 'a tap beside the choices');
    await settle(page);
    assert.equal((await status(page)).frames, framesBefore, 'nothing reached the lesson');
    await page.click('#save');
    await page.press('ArrowRight');
    assert.equal(await saveBoxShown(page), false, 'a key');
    await waitIdle(page);
    assertSameFrame(await canvasFrame(page), replayFrame('3{right}'), 'the key went to the lesson');
    assert.equal((await page.downloads()).length, before, 'nothing was saved');
  });
});

test('Ctrl+S saves the picture on show too, and says where it went until the message\'s time is up', async () => {
  await withPageAt(browser, { width: 1366, height: 768 }, async (page) => {
    const script = '2{right}';
    await playScript(page, script);
    const framesBefore = (await status(page)).frames;
    const before = (await page.downloads()).length;
    // Ctrl+S as the page's key handler sees it; the browser would save the page itself.
    const prevented = await page.evaluate(() => {
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, code: 'KeyS', key: 's', ctrlKey: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(prevented, true, 'the browser would save the page');
    await page.waitFor((n) => window.gaikaku.saved > n, before, { what: 'the picture to be saved' });
    const files = (await page.downloads()).slice(before);
    assert.equal(files.length, 1, 'one download per Ctrl+S');
    assert.match(files[0].name, /^gaikaku-\d{4}-\d{2}-\d{2}-\d{6}\.png$/);
    const png = readIndexedPng(files[0].bytes);
    const frame = replayFrame(script);
    assert.ok(png.pixels.every((p, i) => p === frame[(Math.floor(i / png.width) >> 1) * WIDTH + ((i % png.width) >> 1)]),
      'the saved picture is the one on show');
    assert.equal(await textOf(page, '#status-line'), `画像を保存しました: ダウンロード/${files[0].name}`);
    assert.equal(await page.evaluate(() => document.getElementById('status-line').hidden), false);
    // The message goes after its four seconds (later on a busy machine: its timer), and the save
    // was no key for the lesson.
    await page.waitFor(() => document.getElementById('status-line').hidden && window.gaikaku.text === '', undefined,
      { what: 'the save\'s message to go', timeout: 30000 });
    // By the page's record: the message stayed its four seconds (setTimeout waits whole
    // milliseconds, performance.now() may be coarsened to 1 ms).
    const { shownText, textGone } = await status(page);
    assert.equal(shownText.text, `画像を保存しました: ダウンロード/${files[0].name}`);
    assert.ok(textGone - shownText.at >= 4000 - 1, `the message went after ${(textGone - shownText.at).toFixed(1)} ms`);
    await settle(page);
    assert.equal((await status(page)).frames, framesBefore, 'the save drew no frame');
  });
});

// Ctrl+S as the page's key handler sees it (the browser would save the page itself); waits for
// the page's record of the download.
async function pressCtrlS(page) {
  const before = (await status(page)).saved;
  await page.evaluate(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, code: 'KeyS', key: 's', ctrlKey: true }));
  });
  await page.waitFor((n) => window.gaikaku.saved > n, before, { what: 'the picture to be saved' });
}

// The save is told on the picture itself, in a window and in fullscreen (where nothing else of
// the page may show): a strip over the picture's bottom edge, as wide as the picture, in a type
// that grows with it; gone after its four seconds, by the page's record.
for (const full of [false, true]) {
  test(`a saved picture is told on the picture's bottom edge${full ? ' in fullscreen' : ' in a window'}`, async () => {
    await withPageAt(browser, { width: 1366, height: 768 }, async (page) => {
      if (full) await enterFullscreen(page);
      await playScript(page, '2{right}');
      await pressCtrlS(page);
      const strip = await page.evaluate(() => {
        const line = document.getElementById('status-line');
        const box = line.getBoundingClientRect();
        return {
          hidden: line.hidden, text: line.textContent, box: { left: box.left, top: box.top, right: box.right, bottom: box.bottom },
          type: parseFloat(getComputedStyle(line).fontSize), picture: window.gaikaku.picture,
        };
      });
      const { picture, box } = strip;
      const what = `the strip ${JSON.stringify(box)} on the picture ${JSON.stringify(picture)}`;
      assert.equal(strip.hidden, false, 'the strip shown');
      assert.match(strip.text, /^画像を保存しました: ダウンロード\/gaikaku-.+\.png$/);
      assert.ok(Math.abs(box.bottom - (picture.top + picture.height)) <= 1, `${what}: at the picture's bottom edge`);
      assert.ok(Math.abs(box.left - picture.left) <= 1 && Math.abs(box.right - (picture.left + picture.width)) <= 1,
        `${what}: as wide as the picture`);
      assert.ok(box.top >= picture.top && box.bottom - box.top <= picture.height / 3, `${what}: over the picture's edge only`);
      assert.ok(strip.type >= Math.max(18, picture.height * 0.05), `${what}: its type ${strip.type} px`);
      await page.waitFor(() => document.getElementById('status-line').hidden && window.gaikaku.text === '', undefined,
        { what: 'the save\'s message to go', timeout: 30000 });
      const { shownText, textGone } = await status(page);
      assert.ok(textGone - shownText.at >= 4000 - 1, `the strip went after ${(textGone - shownText.at).toFixed(1)} ms`);
    });
  });
}
