// The pupil's side of the teacher's 全員を止める / つづける: while the teacher has the class
// stopped, the lesson takes no keys, pointers or history steps (the page asks
// window.gaikakuClass.stopped) and the picture says 先生の画面を見てください in large type. A stop
// lasts as long as the teacher says it again within its hold; the teacher's つづける, or no
// word within the hold, lets the class go on.
import { readTeacher, teacherSubject } from './wire.js';

export const STOP_TEXT = '先生の画面を見てください';

// Over the picture's area (#stage, which the page places at every layout), on top of the canvas.
function makeNotice() {
  const notice = document.createElement('div');
  notice.id = 'class-stop';
  notice.setAttribute('role', 'alert');
  notice.textContent = STOP_TEXT;
  notice.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;z-index:5;display:none;' +
    'align-items:center;justify-content:center;text-align:center;background:rgba(0,0,0,0.72);color:#fff;' +
    'font-weight:bold;font-family:sans-serif;line-height:1.3;box-sizing:border-box;padding:0 4%';
  return notice;
}

// Follows the teacher's word on `connection` for the class `code`, keeping in `record` (the
// pupil's record, window.gaikakuClass): `stopped`, `stopWords` (the teacher's messages taken;
// `stopRefused`: those not of ours, or with a hold outside MIN_STOP_HOLD_MS–MAX_STOP_HOLD_MS),
// `stoppedAt` and `stopHeard` (epoch ms: the stop's start, its last word), `stopHold` (ms), and
// `wentOn`: { at, by: 'teacher' or 'lapse' } of the last going on.
export function followTeacher(connection, code, record) {
  Object.assign(record, { stopped: false, stopWords: 0, stopRefused: 0, stoppedAt: 0, stopHeard: 0, stopHold: 0, wentOn: null });
  const stage = document.getElementById('stage');
  const notice = makeNotice();
  (stage ?? document.body).appendChild(notice);
  const dimmed = [...document.querySelectorAll('.cluster, #history')];
  // "Start again" after the lesson's end would begin a new run: not while stopped.
  const restart = document.getElementById('restart');
  // Large: the text across most of the picture's width, whatever the layout.
  const fitText = () => {
    const width = notice.clientWidth || innerWidth;
    notice.style.fontSize = `${Math.max(16, Math.floor(width * 0.88 / STOP_TEXT.length))}px`;
  };
  if (window.ResizeObserver) new ResizeObserver(fitText).observe(notice);

  let lapse = 0;
  function show(stopped) {
    record.stopped = stopped;
    notice.style.display = stopped ? 'flex' : 'none';
    for (const element of dimmed) element.style.opacity = stopped ? '0.35' : '';
    if (restart) restart.disabled = stopped;
    if (stopped) fitText();
  }
  function goOn(by) {
    clearTimeout(lapse);
    if (!record.stopped) return;
    record.wentOn = { at: Date.now(), by };
    show(false);
  }
  function stop(hold) {
    const now = Date.now();
    if (!record.stopped) record.stoppedAt = now;
    record.stopHeard = now;
    record.stopHold = hold;
    clearTimeout(lapse);
    lapse = setTimeout(lapsed, hold);
    show(true);
  }
  // A timer may fire a little before the clock says the hold is over: then it waits the rest.
  function lapsed() {
    const left = record.stopHeard + record.stopHold - Date.now();
    if (left > 0) lapse = setTimeout(lapsed, left);
    else goOn('lapse');
  }
  connection.subscribe(teacherSubject(code), {
    callback: (error, message) => {
      if (error) return;
      const word = readTeacher(message.string());
      if (!word) return void (record.stopRefused += 1);
      record.stopWords += 1;
      if (word.stop) stop(word.hold);
      else goOn('teacher');
    },
  });
  // The broker has the subscription once it has answered what was sent after it: from then on
  // every word of the teacher's reaches the page (record.listening).
  record.listening = false;
  connection.flush().then(() => { record.listening = true; }, () => {});
}
