// Keys from the keyboard: each key-down as the session's KeyDown, and which of them the
// browser keeps for itself.
import {
  EVENT_KEY_DOWN, PLACE_CHARACTER, PLACE_COMPUTER, PLACE_DOWN, PLACE_ENTER, PLACE_F11, PLACE_HOME,
  PLACE_KEYPAD_DIGIT, PLACE_LEFT, PLACE_MODIFIER, PLACE_OTHER, PLACE_RIGHT, PLACE_UP
} from './protocol.mjs';
import { queue, taking } from './program.mjs';
import { showSaveChoice } from './saving.mjs';
import { wake } from './bar.mjs';
import { linkField } from './history.mjs';

const CODE_PLACES = {
  ArrowRight: PLACE_RIGHT, ArrowLeft: PLACE_LEFT, ArrowUp: PLACE_UP, ArrowDown: PLACE_DOWN,
  Enter: PLACE_ENTER, NumpadEnter: PLACE_ENTER, F11: PLACE_F11, Home: PLACE_HOME
};
// Shift, Ctrl, Alt, the system keys and the lock keys, by key value.
const MODIFIERS = /^(Shift|Control|Alt|AltGraph|Meta|OS|Super|Hyper|Fn|FnLock|CapsLock|NumLock|ScrollLock|Symbol|SymbolLock)$/;
// Keys of the computer rather than the lesson: volume, media, brightness, the application-menu
// key, Print Screen, Pause and the input-method keys, by place or by key value.
const COMPUTER_KEYS = /^(AudioVolume|Media|Brightness)|^(ContextMenu|PrintScreen|Pause|Convert|NonConvert|KanaMode|Lang1|Lang2|Zenkaku|Hankaku|ZenkakuHankaku|Romaji|Hiragana|Katakana|HiraganaKatakana|Eisu|Alphanumeric|Process)$/;
// Keys the browser keeps: reloading (F5), its developer tools (F12), moving between the
// page's buttons (Tab) and leaving fullscreen (Escape).
const BROWSER_KEYS = /^(F5|F12|Tab|Escape)$/;

// The window's own keys with Ctrl, as the program's key rule has them (the program hands them
// over as it starts, takeShortcuts): what each does, 'save' or 'history', by place, character
// and Shift.
let shortcuts = new Map();
const shortcutName = (place, character, shift) => `${place} ${character} ${shift}`;
// `list`: "PLACE CHARACTER SHIFT WHAT" entries, one a line.
export function takeShortcuts(list) {
  shortcuts = new Map(list.split('\n').filter(Boolean).map((line) => {
    const [place, character, shift, what] = line.split(' ');
    return [shortcutName(place, character, shift), what];
  }));
}

// A key-down as the session's KeyDown: arrows, Enter, F11 and digits by their place on the
// keyboard (so NumLock and the layout do not matter), other keys by the character they type.
function keyDownEvent(event) {
  const code = event.code || '', key = event.key || '';
  let place = PLACE_OTHER, character = 0;
  const digit = /^(Digit|Numpad)([0-9])$/.exec(code);
  if (digit) {
    place = digit[1] === 'Digit' ? PLACE_CHARACTER : PLACE_KEYPAD_DIGIT;
    character = digit[2].charCodeAt(0);
  } else if (Object.prototype.hasOwnProperty.call(CODE_PLACES, code)) {
    place = CODE_PLACES[code];
  } else if (MODIFIERS.test(key)) {
    place = PLACE_MODIFIER;
  } else if (COMPUTER_KEYS.test(code) || COMPUTER_KEYS.test(key)) {
    place = PLACE_COMPUTER;
  } else if (key.length === 1 && key >= ' ' && key <= '~') {
    place = PLACE_CHARACTER;
    character = key.toLowerCase().charCodeAt(0);
  }
  return [EVENT_KEY_DOWN, place, character, event.altKey ? 1 : 0, event.ctrlKey || event.metaKey ? 1 : 0,
    event.shiftKey ? 1 : 0, event.repeat ? 1 : 0];
}

// Whether the browser keeps a key-down for itself: its shortcuts with Ctrl, ⌘ or Alt (but not
// the window's own: saving with Ctrl, the steps through the history with Ctrl or ⌘, as a Mac's
// undo and redo are ⌘Z and ⌘⇧Z; elsewhere the system key with Z never reaches a page as a
// browser shortcut), and BROWSER_KEYS.
function browserKeeps(event, down) {
  if (event.ctrlKey || event.metaKey || event.altKey) {
    if (event.altKey) return true;
    const what = shortcuts.get(shortcutName(down[1], down[2], down[5]));
    if (what === 'history') return false;
    if (what === 'save') return !event.ctrlKey || event.metaKey;
    return true;
  }
  return BROWSER_KEYS.test(event.code) || BROWSER_KEYS.test(event.key);
}

// Class hook: the class's seat question (data-own-keys, web/class/) keeps the keys typed into it.
const classOwnKeys = (event) => !!(event.target.closest && event.target.closest('[data-own-keys]'));

window.addEventListener('keydown', (event) => {
  showSaveChoice(false);
  // A key an input method is composing with (key code 229) is the input method's; the link's
  // text field keeps its own keys (selecting, copying).
  if (event.key === 'Tab') wake();
  if (!taking() || event.isComposing || event.keyCode === 229 || event.target === linkField ||
    classOwnKeys(event)) return;
  const down = keyDownEvent(event);
  if (browserKeeps(event, down)) return;
  event.preventDefault();
  queue(down);
}, true);
