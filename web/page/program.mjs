// The running program as the page sees it: the events queued for its window session, and the
// wake-up of its wait.
import {
  EVENT_CANCEL, EVENT_FIT, EVENT_KEY_DOWN, EVENT_MOVE, EVENT_PRESS, EVENT_RELEASE, EVENT_SAVE, EVENT_TYPE_KEY,
} from './protocol.mjs';
import { record } from './record.mjs';
import { answerSoon } from './drawing.mjs';

// Like a keyboard buffer: keys beyond this many, typed while the program is busy, are dropped.
const KEY_LIMIT = 1024;

let running = null;  // the running program: { events, wake, ended, held }

// A new program's run, which the page's calls of it share.
export function newRun() {
  running = { events: [], wake: null, ended: false, held: false };
  return running;
}
// No program (a fault stopped it).
export function dropRun() { running = null; }
// Class hook: while the teacher has the class stopped (web/class/pupil-stop.js) the lesson
// takes no keys, pointers or history steps.
const stopped = () => !!(window.gaikakuClass && window.gaikakuClass.stopped);
// Whether a program runs and takes keys and pointers.
export function taking() { return !!running && !running.ended && !stopped(); }

// Queues an event for the program's session and wakes its wait. Page events (a new window
// size, a save) are answered after the end and in a stopped class too; keys and pointers are
// not, but a pointer let go in a stopped class ends a drag held since before the stop where its
// vertex is (else the mouse, after the class goes on, would drag it with no button held).
// Moves that follow each other are merged: only where the pointer has got to matters.
export function queue(event) {
  const run = running;
  const letGo = event[0] === EVENT_CANCEL || (event[0] === EVENT_RELEASE && event[3] === 1);
  if (run && run.held && letGo && !run.ended && stopped()) event = [EVENT_CANCEL];
  else if (!run || (!taking() && event[0] !== EVENT_FIT && event[0] !== EVENT_SAVE)) return;
  if (event[0] === EVENT_PRESS && event[3] === 1) run.held = true;  // the primary pointer, pressed
  else if (letGo) run.held = false;
  const events = run.events, last = events[events.length - 1];
  if ((event[0] === EVENT_KEY_DOWN || event[0] === EVENT_TYPE_KEY) && events.length >= KEY_LIMIT) return;
  if (last && event[0] === EVENT_MOVE && last[0] === EVENT_MOVE && last[3] === event[3] && last[4] === event[4]) {
    events[events.length - 1] = event;
  } else {
    events.push(event);
  }
  record.queued = events.length;
  answerSoon();
  if (run.wake) run.wake();
}
