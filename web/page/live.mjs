// The page's live regions: the screen's text for screen readers, and the status line's messages.
import { record } from './record.mjs';

const screenText = document.getElementById('screen-text');
const statusLine = document.getElementById('status-line');

// The text grid's text, as the program hands it over when it changed.
export function showScreenText(text) { screenText.textContent = text; }

// The status line's text ('' hides it): the session's messages and the page's own.
export function showStatusText(text) {
  statusLine.textContent = text;
  statusLine.hidden = !text;
  if (text) record.shownText = { text, at: performance.now() };
  else if (record.text) record.textGone = performance.now();
  record.text = text;
}

// The status line lies over the picture's bottom edge, as wide as the picture, in a type that
// grows with it (as the windows' status strip does): `picture` in CSS px.
const STRIP_TYPE = 0.06;  // of the picture's height
const STRIP_TYPE_LEAST = 18;  // CSS px
let placed = '';
export function placeStatus({ left, top, width, height }) {
  const where = `${left} ${top} ${width} ${height}`;
  if (where === placed) return;
  placed = where;
  statusLine.style.left = `${left}px`;
  statusLine.style.top = `${top + height}px`;
  statusLine.style.width = `${width}px`;
  statusLine.style.fontSize = `${Math.max(STRIP_TYPE_LEAST, Math.round(height * STRIP_TYPE))}px`;
}

// A message of the page's own in the status line, for `ms` milliseconds.
let noticeTimer = 0;
export function notice(text, ms) {
  clearTimeout(noticeTimer);
  showStatusText(text);
  noticeTimer = setTimeout(() => {
    if (record.text === text) showStatusText('');
  }, ms);
}
