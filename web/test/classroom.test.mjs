// What a class meets on the page in the engine GAIKAKU_ENGINE names: a bad link told in Japanese
// with its place and its key, and a tap or click on a menu line choosing it as its digit would.
import { after, before, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  assertSameFrame, canvasFrame, launchBrowser, pageUrl, playScript, replayFrame, test,
} from './helpers.mjs';
import { cannot, drag, settle, status, textOf, toPage, withPageAt, withPageOpenedAt, linkOf } from './operations.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

describe('a bad link is told in Japanese', () => {
  const told = (why) => `リンクの場面を開けませんでした (${why})。メニューから始めます。`;
  const cases = [
    ['an unknown key name', linkOf('21{lefft}'), '3 文字目の {lefft} は、知らないキーの名前です', /position 3: unknown key \{lefft\}/],
    ['a pointer event', linkOf('2{press 10,10}'),
      '2 文字目の {press 10,10} は、キーではありません (場面はキーだけを一つずつ書きます)', /position 2: keys only/],
    ['keys arriving together', linkOf('2(1)'),
      '2 文字目の ( は、キーではありません (場面はキーだけを一つずつ書きます)', /position 2: keys only/],
    ['a brace left open', linkOf('2{right'), '2 文字目の { を閉じる } がありません', /position 2: '\{' without/],
    ['keys that end the program', linkOf('4{right}{right}88881' + '2345' + '1' + '1'),
      '終わりの問いに 1 と答えるキーがあり、プログラムが終わってしまいます', /end the program/],
    ['more keys than a moment may have', linkOf('2' + '5'.repeat(20000)),
      'キーが 20001 個あります。場面のキーは 20000 個までです', /too many keys/],
    ['escapes that cannot be decoded', `${pageUrl}#keys=2%E0%A4%A`, 'リンクの % の書き方が読めません', /cannot be decoded/],
  ];
  for (const [what, url, japanese, english] of cases) {
    test(`a link with ${what}`, async () => {
      await withPageOpenedAt(browser, url, async (page) => {
        assert.equal(await textOf(page, '#status-line'), told(japanese));
        const s = await status(page);
        assert.match(s.badLink, english, 'the English kept in the page\'s record');
        assert.equal(s.badLinkJapanese, japanese);
      });
    });
  }
});

// 「２．四角形の外角の和を考える。」: picture pixels x 160 to 400, y 160 to 176.
describe('a tap or click on a menu line chooses it', () => {
  for (const via of ['mouse', 'touch']) {
    const skip = via === 'touch' && cannot.touch;
    test(`「２．四角形」 by ${via} is the key 2`, { skip }, async () => {
      await withPageAt(browser, { width: 1280, height: 900, touch: via === 'touch' }, async (page) => {
        await settle(page);
        const at = await toPage(page);
        const { frames } = await status(page);
        const [x, y] = at([300, 168]);
        await page.pointerDown(x, y, via);
        await page.pointerUp();
        await page.waitFor((n) => window.gaikaku.frames > n, frames, { what: 'the tapped line\'s lesson to be drawn' });
        await settle(page);
        assertSameFrame(await canvasFrame(page), replayFrame('2'), 'the quadrilateral, as the key 2 opens it');
      });
    });
    test(`a drag off the line by ${via} chooses nothing, nor a tap beside the lines`, { skip }, async () => {
      await withPageAt(browser, { width: 1280, height: 900, touch: via === 'touch' }, async (page) => {
        await settle(page);
        const at = await toPage(page);
        await drag(page, via, at([300, 168]), at([300, 260]), 4);
        const [x, y] = at([420, 168]);  // right of the line's last character
        await page.pointerDown(x, y, via);
        await page.pointerUp();
        // The next key is the menu's: had the drag or the tap chosen, 3 would be a key of a lesson.
        await playScript(page, '3');
        await settle(page);
        assertSameFrame(await canvasFrame(page), replayFrame('3'), 'the pentagon from the menu');
      });
    });
  }
});
