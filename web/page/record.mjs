// The page's record of what it did, window.gaikaku: for the browser tests, and anyone curious in
// the developer tools.

// `log`: with #log in the page's address, the session's log of every event it took, in the
// replay tool's key-script notation, as of the program's last wait. `hold`: the last press of
// an on-screen key or history button, in performance.now() ms: { key, pressed, count (its
// repeats), repeats: [{ at, wanted }] (the first HOLD_RECORD repeats, and the wait each asked
// for since the press or the repeat before), due (when the last repeat asked for was due),
// released, by (what let it go) }, so that a test can tell what the page's timers did.
// `settled`: the arrangement last finished, { generation (one more at each), and what its
// layout was made for: viewport ('WxH@ratio'), full, keys, side ('left' or 'right' where it
// has a side switch, else ''); bar ('shown' or 'hidden'), layout (its name) }; a layout is
// finished once its picture is on show, the bar's hiding once its fade has ended. `bar`:
// { woken, calm }, when the bar was last brought back and when it then gave way (null: not
// yet). `layouts`: the arrangements the window allowed at the last refit, in the order offered,
// { name, width, height } of the picture's area in device px. `shownText`: { text, at } of the
// status line's last message; `textGone`: when it was last emptied.
export const record = {
  starts: 0, frames: 0, shown: 0, waiting: false, queued: 0, ended: false,
  scale: 0, kind: '', fitted: '', layout: '', keys: false, pointer: '', saved: 0,
  picture: null, text: '', log: '', link: '', copied: false, badLink: '', hold: null,
  settled: null, bar: { woken: 0, calm: null }, layouts: [], shownText: null, textGone: null
};
window.gaikaku = record;

// How many repeats of a hold record.hold lists (a finger may rest on a key for an hour).
export const HOLD_RECORD = 100;
