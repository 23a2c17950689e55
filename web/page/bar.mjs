// The bar's fullscreen button, and in fullscreen the bar giving way to the picture: it, the
// history and the side switch fade out when the pointer rests and come back when it moves.
import { record } from './record.mjs';
import { arranged, refit } from './layout.mjs';
import { stage } from './pointer.mjs';

const root = document.documentElement;
export const bar = document.getElementById('bar');
const fullButton = document.getElementById('fullscreen');

// Fullscreen, where the browser allows it for the page.
const requestFull = root.requestFullscreen || root.webkitRequestFullscreen;
const fullElement = () => document.fullscreenElement || document.webkitFullscreenElement;
if (!requestFull || !(document.fullscreenEnabled || document.webkitFullscreenEnabled)) {
  fullButton.hidden = true;
}
export function toggleFullscreen() {
  if (fullButton.hidden) return;
  const result = fullElement() ? (document.exitFullscreen || document.webkitExitFullscreen).call(document)
    : requestFull.call(root);
  if (result && result.catch) result.catch(() => {});
}
fullButton.addEventListener('click', () => {
  toggleFullscreen();
  fullButton.blur();
});
function onFullscreen() {
  fullButton.textContent = fullElement() ? '全画面を終わる' : '全画面';
  wake();
  refit();
}
document.addEventListener('fullscreenchange', onFullscreen);
document.addEventListener('webkitfullscreenchange', onFullscreen);
// The page's fullscreen, or the browser's own (F11 in its menu, a Chromebook's key).
export function isFull() {
  return !!fullElement() || !!(window.matchMedia && window.matchMedia('(display-mode: fullscreen)').matches);
}

// In fullscreen the bar, the history and the side switch give way CALM_MS after the pointer
// last moved or touched, and come back at its next move or touch (or Tab). With the keys
// hidden the layout leaves them no room: the picture takes the whole screen and they come
// back over its edge, so that the picture never moves for them. A finger or pen that brings
// them back by touching the picture does nothing else there; a shown key acts as always.
const CALM_MS = 3000;
let calm = false, calmTimer = 0, waking = null, lastAt = '';
export const barCalm = () => calm;
export function wake() {
  clearTimeout(calmTimer);
  const wasCalm = calm;
  calm = false;
  document.body.classList.remove('calm');
  record.bar = { woken: performance.now(), calm: null };
  if (wasCalm) arranged();
  if (isFull()) {
    calmTimer = setTimeout(() => {
      calm = true;
      document.body.classList.add('calm');
      record.bar.calm = performance.now();
    }, CALM_MS);
  }
}
// The bar has given way once its fade has ended.
bar.addEventListener('transitionend', (event) => {
  if (calm && event.target === bar && event.propertyName === 'visibility') arranged();
});
window.addEventListener('pointerdown', (event) => {
  if (calm && event.pointerType !== 'mouse' && stage.contains(event.target)) {
    waking = event.pointerId;
    event.stopPropagation();
    event.preventDefault();
  }
  wake();
}, true);
// A move with no button down wakes them; the browser's own moves at a still mouse (after a
// change of layout) do not.
window.addEventListener('pointermove', (event) => {
  const at = `${event.screenX} ${event.screenY}`;
  if (event.pointerId === waking) event.stopPropagation();
  else if (!event.buttons && at !== lastAt) wake();
  lastAt = at;
}, true);
function woken(event) {
  if (event.pointerId !== waking) return;
  waking = null;
  event.stopPropagation();
}
window.addEventListener('pointerup', woken, true);
window.addEventListener('pointercancel', woken, true);
window.addEventListener('resize', wake);
wake();  // a page opened in the browser's own fullscreen
