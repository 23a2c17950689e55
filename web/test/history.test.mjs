// Going back and forth on the page in the engine GAIKAKU_ENGINE names: the history buttons and
// keys give the replay tool's picture for the prefix, a held もどる repeats, links open at the
// replay tool's picture, every bad link is told and the menu shows, and the link button's text.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  assertSameFrame, canvasFrame, launchBrowser, pageUrl, playScript, replayFrame, test,
} from './helpers.mjs';
import { assertKeyboardRepeats, centreOf, holdUntilRepeated, settle, status, textOf, withPageAt, withPageOpenedAt, linkOf } from './operations.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function assertPicture(page, script, what) {
  await settle(page);
  assertSameFrame(await canvasFrame(page), replayFrame(script), what);
}

// Histories: the keys played, then the buttons pressed, and the prefix whose moment follows.
const gathered = '2{right}{right}1';
const buttonCases = [
  ['back from the lesson to the menu', '2', ['back'], ''],
  ['back over two edits', '2{right}{up}{right}', ['back', 'back'], '2{right}'],
  ['back then forward', '2{right}{up}', ['back', 'back', 'forward'], '2{right}'],
  ['back from the middle of the gathering', `${gathered}xx`, ['back'], `${gathered}x`],
  ['to the decided shape from the gathering', `${gathered}xxx`, ['to-shape'], gathered],
  ['to the decided shape, then forward', `${gathered}xxx`, ['to-shape', 'forward'], `${gathered}x`],
  ['back from the gathering into shape editing', `${gathered}x`, ['back', 'back'], '2{right}{right}'],
  ['forward with nothing ahead stays', '2{right}', ['forward'], '2{right}'],
];

describe('the history buttons', () => {
  for (const [what, keys, presses, prefix] of buttonCases) {
    test(`${what}: ${keys} then ${presses.join(', ')} shows ${prefix || 'the menu'}`, async () => {
      await withPageAt(browser, {}, async (page) => {
        await playScript(page, keys);
        for (const id of presses) {
          await page.click(`#${id}`);
          await settle(page);
        }
        await assertPicture(page, prefix, `${keys} then ${presses.join(', ')}`);
      });
    });
  }

  test('a new key after going back drops the keys that were undone', async () => {
    await withPageAt(browser, {}, async (page) => {
      await playScript(page, '2{right}{right}');
      await page.click('#back');
      await settle(page);
      await playScript(page, '{up}');
      await page.click('#forward');
      await assertPicture(page, '2{right}{up}', 'forward after the new key');
    });
  });

  test('a held もどる steps back again and again, as a held key repeats', async (t) => {
    await withPageAt(browser, {}, async (page) => {
      const edits = 40;
      await playScript(page, '2' + '{right}'.repeat(edits));
      // About 1.2 s: the press and 13 repeats.
      const hold = await holdUntilRepeated(page, await centreOf(page, '#back'), 'mouse', 13);
      // The picture is that of one prefix: find how far back it went.
      const frame = await canvasFrame(page);
      let steps = -1;
      for (let n = 0; n <= edits && steps < 0; n++) {
        const expected = replayFrame('2' + '{right}'.repeat(edits - n));
        if (frame.every((p, i) => p === expected[i])) steps = n;
      }
      assertKeyboardRepeats(t, hold, 'もどる');
      assert.equal(hold.by, 'pointerup');
      assert.equal(steps, 1 + hold.count, 'steps back, for the press and its repeats');
    });
  });

  test('the buttons are labelled, and the history\'s keys are the session\'s: Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, Ctrl+Home, ⌘Z', async () => {
    await withPageAt(browser, {}, async (page) => {
      assert.deepEqual(await page.evaluate(() => ['back', 'forward', 'to-shape', 'link']
        .map((id) => document.getElementById(id).textContent)), ['もどる', 'すすむ', '形を決めたところ', 'この場面のリンク']);
      await playScript(page, `${gathered}xx`);
      const send = (init) => page.evaluate((i) => {
        const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...i });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      }, init);
      const steps = [
        [{ code: 'KeyZ', key: 'z', ctrlKey: true }, `${gathered}x`],
        [{ code: 'KeyY', key: 'y', ctrlKey: true }, `${gathered}xx`],
        [{ code: 'KeyZ', key: 'z', metaKey: true }, `${gathered}x`],
        [{ code: 'KeyZ', key: 'Z', ctrlKey: true, shiftKey: true }, `${gathered}xx`],
        [{ code: 'Home', key: 'Home', ctrlKey: true }, gathered],
      ];
      for (const [init, prefix] of steps) {
        assert.equal(await send(init), true, `${JSON.stringify(init)} left to the browser`);
        await assertPicture(page, prefix, JSON.stringify(init));
      }
      // Home alone is a key of the lesson like any other key without a character.
      assert.equal(await send({ code: 'Home', key: 'Home' }), true);
      await assertPicture(page, `${gathered}{other}`, 'Home alone');
    });
  });
});

describe('links to a moment', () => {
  for (const script of ['2{right}{right}{up}', `${gathered}xx`, '3' + '{left}'.repeat(12) + '1', '']) {
    test(`#keys=${script || '(none)'} opens at the replay tool's picture`, async () => {
      await withPageOpenedAt(browser, linkOf(script), async (page) => {
        await assertPicture(page, script, `the link ${script}`);
        assert.equal((await status(page)).badLink, '');
        // The history is the link's: back goes one key back from it.
        if (script) {
          await page.click('#back');
          await assertPicture(page, script.endsWith('}') ? script.slice(0, script.lastIndexOf('{')) : script.slice(0, -1),
            'back from the link');
        }
      });
    });
  }

  test('#log still keeps the session\'s log beside a link', async () => {
    await withPageOpenedAt(browser, `${pageUrl}#log&keys=${encodeURIComponent('2{right}')}`, async (page) => {
      await assertPicture(page, '2{right}', 'the link with #log');
      await playScript(page, '{up}');
      assert.ok((await status(page)).log.includes('{up}'), 'the log of the keys after the link');
    });
  });

  const ended = '4{right}{right}88881' + '2345' + '1' + '1';
  const badLinks = [
    ['malformed notation', linkOf('2{rigt}'), /position 2/],
    ['more keys than a moment may have', linkOf('2' + '5'.repeat(20000)), /too many keys: at most 20000/],
    ['keys that end the program', linkOf(ended), /end the program/],
    ['keys arriving together', linkOf('(2{right})'), /keys only/],
    ['a pointer event', linkOf('2{press 10,10}'), /keys only/],
    ['a step through the history', linkOf('2{right}{back}'), /keys only/],
    ['escapes that cannot be decoded', `${pageUrl}#keys=2%E0%A4%A`, /cannot be decoded/],
  ];
  for (const [what, url, why] of badLinks) {
    test(`a link with ${what} is told on the page, and the menu shows`, async () => {
      await withPageOpenedAt(browser, url, async (page) => {
        await assertPicture(page, '', 'the menu');
        const s = await status(page);
        assert.match(s.badLink, why);
        assert.match(await textOf(page, '#status-line'), /^リンクの場面を開けませんでした \(.+\)。メニューから始めます。$/);
        assert.equal(await page.evaluate(() => document.getElementById('status-line').hidden), false);
        // The menu works as ever.
        await playScript(page, '2');
        await assertPicture(page, '2', 'a lesson from the menu');
      });
    });
  }
});

describe('the link button', () => {
  // The clipboard as the test sees it: writes recorded and granted, or refused.
  const useClipboard = (page, grant) => page.evaluate((g) => {
    window.copiedTexts = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        writeText: (text) => {
          window.copiedTexts.push(text);
          return g ? Promise.resolve() : Promise.reject(new Error('refused'));
        },
      },
    });
  }, grant);

  test('copies the link of the moment shown, which opens at that moment', async () => {
    let link = '';
    await withPageAt(browser, {}, async (page) => {
      await useClipboard(page, true);
      await playScript(page, '2{right}{right}{up}');
      await page.click('#back');
      await settle(page);
      await page.click('#link');
      await page.waitFor(() => window.gaikaku.copied, undefined, { what: 'the link to be copied' });
      const s = await status(page);
      link = s.link;
      // The page's own address (the driver may have opened a copy of the file) with the moment's keys.
      const here = await page.evaluate(() => location.href.split('#')[0]);
      assert.equal(link, `${here}#keys=${encodeURIComponent('2{right}{right}')}`);
      assert.deepEqual(await page.evaluate(() => window.copiedTexts), [link]);
      assert.equal(await textOf(page, '#status-line'), 'この場面のリンクをコピーしました。');
      assert.equal(await page.evaluate(() => document.getElementById('link-box').hidden), true);
      // Asking for the link is no key of the lesson.
      await assertPicture(page, '2{right}{right}', 'after the link');
    });
    await withPageOpenedAt(browser, linkOf('2{right}{right}'), async (page) => { await assertPicture(page, '2{right}{right}', 'the copied link'); });
  });

  test('where the clipboard is refused, shows the link in a field to copy from', async () => {
    await withPageAt(browser, {}, async (page) => {
      await useClipboard(page, false);
      await playScript(page, '3{left}');
      await page.click('#link');
      await page.waitFor(() => !document.getElementById('link-box').hidden, undefined, { what: 'the link\'s field' });
      const field = await page.evaluate(() => document.getElementById('link-field').value);
      const here = await page.evaluate(() => location.href.split('#')[0]);
      assert.equal(field, `${here}#keys=${encodeURIComponent('3{left}')}`);
      assert.equal(await textOf(page, '#status-line'), 'この場面のリンクです。下の欄からコピーしてください。');
      // Keys typed into the field are the field's, not the lesson's.
      const frames = (await status(page)).frames;
      await page.press('ArrowRight');
      await settle(page);
      assert.equal((await status(page)).frames, frames, 'an arrow in the field moved a vertex');
      await page.click('#link-close');
      assert.equal(await page.evaluate(() => document.getElementById('link-box').hidden), true);
      await playScript(page, '{right}');
      await assertPicture(page, '3{left}{right}', 'keys reach the lesson again');
    });
  });
});
