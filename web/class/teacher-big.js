// 大きく映す (the teacher's page): one pupil's moment over the whole window, as the site's own
// lesson page opened at the moment's link (index.html#keys=...), so that the teacher goes on from
// there (back, forward, the decided shape, the gathering) in a lesson of the page's own; the
// pupil's own run is not touched, and the seat's thumbnail goes on showing it. The page opened so
// is no pupil: its address names no class, so it joins none and sends nothing. Only the seat
// number is shown.
import { momentScript } from './teacher-keep.js';

// The most keys a moment's link may have (kMomentKeysMost, shell/moment.h): a longer one opens at
// the menu on the lesson's page, so it is not opened.
export const MOMENT_KEYS_MOST = 20000;
export const momentKeyCount = (script) => script.replace(/\{[^}]*\}/g, '.').length;

export function installBig(tools) {
  const { record } = tools;
  record.big = null;  // { seat, script } while shown

  const view = document.createElement('section');
  view.id = 'big';
  view.className = 'tool-view';
  view.hidden = true;
  view.innerHTML = '<div class="tool-bar"><button type="button" id="big-back">一覧へもどる</button>'
    + '<span id="big-seat" class="seat-number"></span><span id="big-said"></span></div>';
  document.body.append(view);
  const seatText = view.querySelector('#big-seat');
  let frame = null;

  function show(seat) {
    const script = momentScript(tools, seat);
    if (script === null) return;
    const said = view.querySelector('#big-said');
    said.textContent = '';
    if (momentKeyCount(script) > MOMENT_KEYS_MOST) {
      said.textContent = `この場面はキーが多すぎて開けません (${MOMENT_KEYS_MOST} キーまで)。`;
    }
    frame?.remove();
    frame = document.createElement('iframe');
    frame.id = 'big-frame';
    frame.title = `出席番号 ${seat} の場面`;
    frame.allow = 'fullscreen; clipboard-write';
    if (!said.textContent) {
      frame.src = new URL(`../index.html#keys=${encodeURIComponent(script)}`, location.href).href;
      frame.addEventListener('load', () => frame?.contentWindow?.focus(), { once: true });
    }
    view.append(frame);
    seatText.textContent = `出席番号 ${seat}`;
    record.big = { seat, script };
    record.view = 'big';
    view.hidden = false;
  }
  function back() {
    // The page's lesson ends with its frame.
    frame?.remove();
    frame = null;
    view.hidden = true;
    record.big = null;
    record.view = 'grid';
  }
  view.querySelector('#big-back').addEventListener('click', back);
  tools.showBig = show;

  tools.onTile((seat, tile) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = '大きく映す';
    button.dataset.tool = 'big';
    button.addEventListener('click', () => show(seat));
    tile.tools.append(button);
  });
}
