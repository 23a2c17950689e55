// Keeping a pupil's moment (the teacher's page): its link, the site's address with #keys= as the
// lesson's own link button gives it, copied or shown to copy; and its picture saved as the
// lesson saves one (the core's PNG, 1280 x 800, in the screen's colours or on a white ground for
// worksheets).
const SAVED_SCALE = 2;  // as the lesson's own saved picture: 1280 x 800

// The key script of the moment the seat shows (the keys that lead there, in the moment
// notation), or null before the seat is drawn.
export function momentScript(tools, seat) {
  const run = tools.seatRun(seat);
  if (!run) return null;
  const bytes = tools.withOut((outAt) => tools.takeBytes(tools.core._gaikaku_thumb_seat_moment(run, outAt), outAt));
  return bytes ? new TextDecoder().decode(bytes) : null;
}

// The site's address (the lesson beside the class's folder), and a moment's link on it: the
// address alone for the menu.
export const siteAddress = () => new URL('../', location.href).href.split('#')[0];
export const momentLink = (script) => (script ? `${siteAddress()}#keys=${encodeURIComponent(script)}` : siteAddress());

const two = (n) => String(n).padStart(2, '0');
function pictureName(seat, paper, now = new Date()) {
  const when = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  return `gaikaku-出席番号${seat}-${when}${paper ? '-白地' : ''}.png`;
}

export function installKeep(tools) {
  const { record } = tools;
  record.kept = null;
  record.keptPictures = 0;

  const box = document.createElement('section');
  box.id = 'keep-box';
  box.className = 'dialog';
  box.hidden = true;
  box.innerHTML = '<div><p id="keep-title"></p><p id="keep-said"></p><input id="keep-link" readonly>'
    + '<p><button type="button" id="keep-copy">コピー</button> <button type="button" id="keep-close">閉じる</button></p></div>';
  document.body.append(box);
  const field = box.querySelector('#keep-link'), said = box.querySelector('#keep-said');

  function copy() {
    const clipboard = navigator.clipboard;
    const refused = () => { said.textContent = '下の欄からコピーしてください。'; field.focus(); field.select(); };
    if (!clipboard?.writeText) return refused();
    clipboard.writeText(field.value).then(() => {
      record.kept.copied = true;
      said.textContent = 'リンクをコピーしました。';
    }, refused);
  }
  function showLink(seat) {
    const script = momentScript(tools, seat);
    if (script === null) return;
    const link = momentLink(script);
    record.kept = { seat, link, copied: false };
    box.querySelector('#keep-title').textContent = `出席番号 ${seat} の場面のリンク${script ? '' : ' (メニュー)'}`;
    said.textContent = '';
    field.value = link;
    box.hidden = false;
    copy();
  }
  box.querySelector('#keep-copy').addEventListener('click', copy);
  box.querySelector('#keep-close').addEventListener('click', () => { box.hidden = true; });

  function savePicture(seat, paper) {
    const run = tools.seatRun(seat);
    if (!run) return;
    const bytes = tools.withOut((outAt) => tools.takeBytes(tools.core._gaikaku_thumb_seat_png(run, paper ? 1 : 0, SAVED_SCALE, outAt), outAt));
    if (!bytes) return;
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = pictureName(seat, paper);
    document.body.append(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    record.keptPictures += 1;
  }

  tools.onTile((seat, tile) => {
    for (const [text, act, name] of [['リンク', () => showLink(seat), 'link'], ['画像', () => savePicture(seat, false), 'picture'],
      ['白地', () => savePicture(seat, true), 'paper']]) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = text;
      button.dataset.tool = name;
      button.addEventListener('click', act);
      tile.tools.append(button);
    }
  });
}
