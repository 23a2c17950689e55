// The teacher's 全員を止める / つづける: one button in the page's header that stops every pupil's
// lesson (their pages take no keys and say 先生の画面を見てください) and lets it go on. While
// stopped, the page says so on gaikaku.CODE.teacher every STOP_REPEAT_MS and soon after each
// pupil's presence (a pupil joining or reloading learns it at once); a pupil not told again
// within STOP_HOLD_MS goes on by itself, so a page closed while stopped frees the class. A
// reload of the page keeps the class stopped (the tab's sessionStorage).
import { STOP_HOLD_MS, STOP_REPEAT_MS, teacherMessage, teacherSubject } from './wire.js';

// A presence is answered at most this soon after the last word: a class joining at once costs
// one message a second, not one a pupil.
const ANSWER_MS = 1000;

// The button, on `connection` for the class `code`; keeps in `record.stop` (the teacher's
// record): { stopped, said (messages sent), saidAt (epoch ms of the last) }. Returns
// { heard() }: to call at each pupil's presence.
export function classStop(connection, code, record) {
  const state = { stopped: false, said: 0, saidAt: 0 };
  record.stop = state;
  const kept = `gaikaku-class-stopped-${code}`;
  const box = document.createElement('div');
  box.id = 'class-stop';
  const button = document.createElement('button');
  button.type = 'button';
  button.style.cssText = 'font-size:20px;padding:0.4em 1em;border-radius:6px;border:2px solid #888;cursor:pointer';
  const said = document.createElement('span');
  said.style.cssText = 'font-size:16px;color:#f99';
  box.append(button, said);
  (document.querySelector('header') ?? document.body).append(box);

  let repeat = 0, answer = 0;
  function say() {
    clearTimeout(answer);
    answer = 0;
    try {
      connection.publish(teacherSubject(code), teacherMessage(state.stopped, STOP_HOLD_MS));
    } catch {
      return;  // closed: the pupils' hold lapses
    }
    state.said += 1;
    state.saidAt = Date.now();
  }
  function show() {
    button.textContent = state.stopped ? 'つづける' : '全員を止める';
    button.setAttribute('aria-pressed', String(state.stopped));
    button.style.background = state.stopped ? '#c33' : '#eee';
    button.style.color = state.stopped ? '#fff' : '#111';
    said.textContent = state.stopped ? '生徒の画面を止めています' : '';
  }
  function set(stopped) {
    state.stopped = stopped;
    try {
      if (stopped) sessionStorage.setItem(kept, '1');
      else sessionStorage.removeItem(kept);
    } catch {}
    clearInterval(repeat);
    say();
    if (stopped) repeat = setInterval(say, STOP_REPEAT_MS);
    show();
  }
  button.addEventListener('click', () => set(!state.stopped));
  let wasStopped = false;
  try {
    wasStopped = sessionStorage.getItem(kept) === '1';
  } catch {}
  if (wasStopped) set(true);
  else show();

  return {
    heard() {
      if (!state.stopped || answer) return;
      const wait = state.saidAt + ANSWER_MS - Date.now();
      if (wait <= 0) say();
      else answer = setTimeout(say, wait);
    },
  };
}
