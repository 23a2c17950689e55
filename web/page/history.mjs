// The history's buttons (back, forward, the decided shape), the link of the moment shown, and
// the moment the page's address asks for.
import { EVENT_HISTORY, EVENT_LINK, MOVE_BACK, MOVE_FORWARD, MOVE_TO_SHAPE } from './protocol.mjs';
import { record } from './record.mjs';
import { queue } from './program.mjs';
import { notice } from './live.mjs';
import { pressAndHold } from './controls.mjs';
import { answerMoment, momentWanted } from './site.mjs';

// How long the link's message stays, and that of a link that could not be opened.
const LINK_MS = 4000, LINK_ERROR_MS = 15000;

export const historyBar = document.getElementById('history');
const linkBox = document.getElementById('link-box');
export const linkField = document.getElementById('link-field');

// A link that names no moment of the lesson: why, for the teacher, while the menu shows.
// `why`: the English, a tab, the Japanese the notice tells.
export function showBadLink(why) {
  const [english, japanese] = why.split('\t');
  record.badLink = english;
  record.badLinkJapanese = japanese || english;
  notice(`リンクの場面を開けませんでした (${record.badLinkJapanese})。メニューから始めます。`, LINK_ERROR_MS);
}

// What the page's address asks for: `log` (#log: the tests' hook) and `keys` (#keys=SCRIPT: the
// moment to open at, its key script URL-encoded), joined by "&". A script that cannot be
// decoded is told at once, and the page opens at the menu.
function addressHash() {
  const asked = { log: false, keys: '' };
  for (const part of location.hash.slice(1).split('&')) {
    if (part === 'log') asked.log = true;
    if (part.slice(0, 5) !== 'keys=') continue;
    try {
      asked.keys = decodeURIComponent(part.slice(5));
    } catch (error) {
      showBadLink('the link\'s %-escapes cannot be decoded\tリンクの % の書き方が読めません');
    }
  }
  return asked;
}
export const address = addressHash();
// A new #keys= in the address bar only changes the hash: opening it means loading anew.
window.addEventListener('hashchange', () => {
  if (/(^#|&)keys=/.test(location.hash)) location.reload();
});

// The link of a moment from its key script: the page's own address with #keys=. The one rule
// for the link button and for the site's QR code.
const momentLink = (script) => `${location.href.split('#')[0]}#keys=${encodeURIComponent(script)}`;

// The link of the moment shown, from its key script: copied to the clipboard, or, where the
// browser refuses that (a page opened from a file, say), shown in a field to copy by hand.
export function showLink(script) {
  if (momentWanted()) return answerMoment(script ? momentLink(script) : null);
  const link = momentLink(script);
  record.link = link;
  record.copied = false;
  const refused = () => {
    linkField.value = link;
    linkBox.hidden = false;
    linkField.focus();
    linkField.select();
    notice('この場面のリンクです。下の欄からコピーしてください。', LINK_MS);
  };
  const clipboard = navigator.clipboard;
  if (!clipboard || !clipboard.writeText) return refused();
  clipboard.writeText(link).then(() => {
    record.copied = true;
    linkBox.hidden = true;
    notice('この場面のリンクをコピーしました。', LINK_MS);
  }, refused);
}
document.getElementById('link-close').addEventListener('click', () => { linkBox.hidden = true; });

// A history button acts when pressed; back and forward repeat while held, as the on-screen
// keys do.
for (const [id, event, repeats] of [['back', [EVENT_HISTORY, MOVE_BACK], true],
  ['forward', [EVENT_HISTORY, MOVE_FORWARD], true], ['to-shape', [EVENT_HISTORY, MOVE_TO_SHAPE], false],
  ['link', [EVENT_LINK], false]]) {
  pressAndHold(document.getElementById(id), () => queue(event.slice()), repeats);
}
historyBar.addEventListener('contextmenu', (event) => event.preventDefault());
