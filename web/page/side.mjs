// The side of a large screen's controls: the teacher's, chosen with the side switch and kept by
// the page.
import { refit } from './layout.mjs';

export const sideButton = document.getElementById('side');

// Where the page may keep it: a browser may have no storage for a file's page, or refuse it
// (private windows, settings); then the choice lasts as long as the page. It is read when a
// large screen's layout first needs it: reading the storage waits for the browser (several
// milliseconds from a file), which no other screen should spend before its first picture.
const SIDE_KEY = 'gaikaku-side';
let onLeft = null;  // not read yet
export function sideOnLeft() {
  if (onLeft === null) {
    onLeft = false;
    try {
      onLeft = window.localStorage.getItem(SIDE_KEY) === 'left';
    } catch (error) {}
  }
  return onLeft;
}
export function sideLabel() { sideButton.textContent = sideOnLeft() ? '右へ →' : '← 左へ'; }
sideButton.addEventListener('click', () => {
  onLeft = !sideOnLeft();
  sideLabel();
  sideButton.blur();
  try {
    window.localStorage.setItem(SIDE_KEY, onLeft ? 'left' : 'right');
  } catch (error) {}
  refit();
});
