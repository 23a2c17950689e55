// Pointers on the picture's area, for the session's drags and cursor: each mapped from the
// browser's window to the area's corner, in CSS px, and queued.
import { EVENT_CANCEL, EVENT_LEAVE, EVENT_MOVE, EVENT_PRESS, EVENT_RELEASE } from './protocol.mjs';
import { record } from './record.mjs';
import { queue } from './program.mjs';
import { zoom } from './zoom.mjs';

export const stage = document.getElementById('stage');

// The picture's area (the chosen layout's whole device pixels), in CSS px from the window's
// corner: pointer positions are handed over from its top-left corner.
let area = { left: 0, top: 0 };
export function pointersFrom(left, top) { area = { left, top }; }

let captured = null;  // the pointer held on to between its press and its release

// The main button, the first finger or a pen's tip; not the mouse's other buttons or another finger.
const primary = (event) => event.isPrimary && !(event.pointerType === 'mouse' && event.button > 0);
function sendPointer(kind, event, isPrimary) {
  queue([kind, (event.clientX - zoom.x) * zoom.scale - area.left, (event.clientY - zoom.y) * zoom.scale - area.top,
    isPrimary ? 1 : 0, event.pointerType === 'mouse' ? 1 : 0]);
}
stage.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  const isPrimary = primary(event);
  if (isPrimary && captured === null) {
    captured = event.pointerId;
    stage.setPointerCapture(event.pointerId);
  }
  sendPointer(EVENT_PRESS, event, isPrimary);
});
stage.addEventListener('pointermove', (event) => sendPointer(EVENT_MOVE, event, event.isPrimary));
stage.addEventListener('pointerup', (event) => {
  if (event.pointerId === captured) captured = null;
  sendPointer(EVENT_RELEASE, event, primary(event));
});
function cancel(event) {
  if (event.pointerId !== captured) return;
  captured = null;
  queue([EVENT_CANCEL]);
}
stage.addEventListener('pointercancel', cancel);
stage.addEventListener('lostpointercapture', cancel);
stage.addEventListener('pointerleave', (event) => {
  if (event.pointerType === 'mouse' && captured === null) queue([EVENT_LEAVE]);
});
// WebKit, letting go of the captured pointer, says the mouse left the picture and came back,
// with no move after: where it came back is where it rests.
stage.addEventListener('pointerenter', (event) => {
  if (event.pointerType === 'mouse' && captured === null) sendPointer(EVENT_MOVE, event, true);
});
stage.addEventListener('contextmenu', (event) => event.preventDefault());

// The cursor the session asks for over the picture.
export function showCursor(name) {
  stage.className = name;
  record.pointer = name;
}
