// The page's start: creates the program from the compiled module, hands it the page's calls,
// shows when it ended or failed, and starts it again on request.
import { record } from './record.mjs';
import { dropRun, newRun } from './program.mjs';
import { showScreenText, showStatusText } from './live.mjs';
import { takeShortcuts } from './keyboard.mjs';
import { keysAnswer } from './controls.mjs';
import { showCursor } from './pointer.mjs';
import { toggleFullscreen } from './bar.mjs';
import { download } from './saving.mjs';
import { address, showBadLink, showLink } from './history.mjs';
import { answerMoment } from './site.mjs';
import { arrange } from './layout.mjs';
import { present } from './drawing.mjs';
import './zoom.mjs';

const endedBox = document.getElementById('ended');
const restartButton = document.getElementById('restart');
const faultBox = document.getElementById('fault');

// The calls the program makes of the page (web_frontend.cpp), for the run `run` of `module`.
function pageCalls(run, module) {
  return {
    takeEvent: () => {
      const event = run.events.shift() || null;
      record.queued = run.events.length;
      return event;
    },
    // Wakes at the next queued event, or after `ms` milliseconds (none: -1).
    sleep: (ms) => new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        run.wake = null;
        record.waiting = false;
        resolve();
      };
      const timer = ms >= 0 ? setTimeout(done, ms) : 0;
      run.wake = done;
      record.waiting = !run.ended;
    }),
    // Wakes at the next queued event, once the display frame that paints the picture has
    // ended, or after `ms` milliseconds, whichever comes first. Not a wait for keys: the page
    // is not idle in it.
    sleepUntilPainted: (ms) => new Promise((resolve) => {
      let timer = setTimeout(done, ms);
      let frame = requestAnimationFrame(() => {
        frame = 0;
        clearTimeout(timer);
        timer = setTimeout(done, 0);  // the task after the frame's rendering
      });
      function done() {
        clearTimeout(timer);
        cancelAnimationFrame(frame);
        run.wake = null;
        resolve();
      }
      run.wake = done;
    }),
    // The page arranges itself by the program's scaling rule, and tells the program the area.
    arrange: () => arrange((width, height) => module._PictureWidthIn(width, height)),
    present,
    showText: showScreenText,
    showCursor,
    showStatus: showStatusText,
    showLog: (text) => { record.log = text; },
    takeShortcuts,
    // The first start opens at the moment the address names; "start again" at the menu.
    moment: () => (record.starts === 1 ? address.keys : ''),
    showBadLink,
    showLink,
    toggleFullscreen,
    download,
    showEnded: () => {
      run.ended = true;
      answerMoment(null);
      record.ended = true;
      record.waiting = false;
      endedBox.hidden = false;
      keysAnswer(false);
      restartButton.focus();
    }
  };
}

function startProgram() {
  if (!window.gaikakuModule) return showFault();
  const run = newRun();
  record.starts += 1;
  record.ended = false;
  record.waiting = false;
  record.queued = 0;
  record.log = '';
  endedBox.hidden = true;
  keysAnswer(true);
  const module = {
    // The page calls main itself, once the module is ready (at once where it compiles in one
    // go): the runtime's own call of main ends with an exception thrown and caught.
    noInitialRun: true,
    // Class hook (web/class/pupil.js sends this log to the teacher): #class= keeps it as #log does.
    onRuntimeInitialized: () => module._main(address.log || /(^#|&)class=/.test(location.hash) ? 1 : 0, 0),
    onAbort: showFault
  };
  module.page = pageCalls(run, module);
  try {
    createGaikaku(module).catch(showFault);
  } catch (error) {
    showFault();
  }
}

// A browser without DecompressionStream cannot unpack the program, and one without
// WebAssembly's vector instructions cannot compile it (load_module.js): too old for the page.
function showFault() {
  dropRun();
  answerMoment(null);
  const loaded = window.gaikakuModule;
  if (!loaded || loaded.tooOld) {
    faultBox.firstElementChild.textContent = 'このブラウザは古いため、このページを使えません。新しい版のブラウザで開いてください。';
  }
  faultBox.hidden = false;
}

restartButton.addEventListener('click', startProgram);

// The program starts once the page is parsed (the few bytes after this script), or once its
// module is compiled if that comes later: the browser's load event then follows the first frame
// at once where the module is ready by then, instead of waiting behind the display frame the
// browser slips in when a script has run long.
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', startProgram, { once: true });
} else {
  startProgram();
}
