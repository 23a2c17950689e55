// The on-screen keys and the buttons that repeat while held: a press types the key, holding it
// repeats it as a keyboard's key repeats; and the bar's button that shows or hides the keys.
import { EVENT_TYPE_KEY } from './protocol.mjs';
import { HOLD_RECORD, record } from './record.mjs';
import { queue } from './program.mjs';
import { refit } from './layout.mjs';

// A held on-screen key repeats like a keyboard's: first after HOLD_DELAY ms, then 15 a second.
// The session decides whether the key acts when repeated.
const HOLD_DELAY = 400, HOLD_INTERVAL = 1000 / 15;

export const arrows = document.getElementById('arrows');
export const digits = document.getElementById('digits');
export const clusters = [arrows, digits];
const toggleButton = document.getElementById('keys-toggle');

// A button that acts when pressed and, if `repeats`, again while held, as a keyboard's key
// repeats: first after HOLD_DELAY ms, then 15 a second. `act(repeat)`. A press without a
// pointer (the keyboard, assistive technology) acts once. Returns what stops its repeat.
export function pressAndHold(button, act, repeats) {
  let timer = 0;
  let hold = null;  // this button's press in record.hold, until let go
  let wanted = 0;   // the wait the pending repeat asked for
  const release = (event) => {
    clearTimeout(timer);
    timer = 0;
    button.classList.remove('down');
    if (hold) {
      hold.released = performance.now();
      hold.by = event ? event.type : 'stop';
      hold = null;
    }
  };
  // Each repeat waits from the one before, however late that came: a held key never makes up
  // for lost time with a burst of keys.
  const wait = (ms) => {
    wanted = ms;
    hold.due = performance.now() + ms;
    timer = setTimeout(again, ms);
  };
  const again = () => {
    hold.count += 1;
    if (hold.repeats.length < HOLD_RECORD) hold.repeats.push({ at: performance.now(), wanted });
    act(true);
    wait(HOLD_INTERVAL);
  };
  button.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    // A finger holds on to what it touched; let go of it, so that sliding off is noticed.
    if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
    release(event);
    button.classList.add('down');
    hold = { key: button.id || button.getAttribute('data-key'), pressed: performance.now(), count: 0,
      repeats: [], due: null, released: null, by: '' };
    record.hold = hold;
    act(false);
    if (repeats) wait(HOLD_DELAY);
  });
  button.addEventListener('pointerup', release);
  button.addEventListener('pointercancel', release);
  button.addEventListener('pointerleave', release);
  button.addEventListener('click', (event) => {
    if (event.detail === 0) act(false);
  });
  return () => release(null);
}

// Stops the repeat of each key.
const holds = Array.from(document.querySelectorAll('[data-key]'), (button) => {
  const code = Number(button.getAttribute('data-key'));
  return pressAndHold(button, (repeat) => queue([EVENT_TYPE_KEY, code, repeat ? 1 : 0]), true);
});
const noDefault = (event) => event.preventDefault();
for (const cluster of clusters) {
  cluster.addEventListener('mousedown', noDefault);
  cluster.addEventListener('contextmenu', noDefault);
}
document.addEventListener('dblclick', noDefault);

// The keys answer (or, after the lesson's end, are shown off).
export function keysAnswer(answer) {
  for (const cluster of clusters) cluster.classList.toggle('off', !answer);
}

// The keys are shown at the start where fingers or a pen are the main pointer.
let keysShown = !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
export const keysOnShow = () => keysShown;
function showKeys(shown) {
  keysShown = shown;
  record.keys = shown;
  for (const cluster of clusters) cluster.hidden = !shown;
  if (!shown) holds.forEach((stop) => stop());
  toggleButton.textContent = shown ? 'キーをかくす' : 'キーを出す';
  toggleButton.setAttribute('aria-expanded', String(shown));
}
showKeys(keysShown);
toggleButton.addEventListener('click', () => {
  showKeys(!keysShown);
  toggleButton.blur();
  refit();
});
