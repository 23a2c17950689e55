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

// A message of the page's own in the status line, for `ms` milliseconds.
let noticeTimer = 0;
export function notice(text, ms) {
  clearTimeout(noticeTimer);
  showStatusText(text);
  noticeTimer = setTimeout(() => {
    if (record.text === text) showStatusText('');
  }, ms);
}
