// The lesson page's script: starts the program, queues the page's events for its window session,
// and carries out what the session asks (the picture, the cursor, the status line, downloads).
(function () {
  'use strict';

  var WIDTH = 640, HEIGHT = 400;
  // Like a keyboard buffer: keys beyond this many, typed while the program is busy, are dropped.
  var KEY_LIMIT = 1024;
  // A held on-screen key repeats like a keyboard's: first after HOLD_DELAY ms, then 15 a second.
  // The session decides whether the key acts when repeated.
  var HOLD_DELAY = 400, HOLD_INTERVAL = 1000 / 15;
  // How many repeats of a hold status.hold lists (a finger may rest on a key for an hour).
  var HOLD_RECORD = 100;
  // Sizes of the controls in CSS px: on-screen keys, the gaps between them, the margin along
  // the window's edge, and the buttons of the bar (toggle, fullscreen, save).
  var KEY_MIN = 48, KEY_MAX = 80, KEY_GAP = 6, GROUP_GAP = 24, EDGE = 8;
  var BUTTON_WIDTH = 140, BUTTON_HEIGHT = 48;
  // The history buttons' narrowest width in one line with the bar (their labels wrap in two).
  var HISTORY_MIN = 72;
  // A window at least this large in CSS px is an interactive whiteboard or a big display: wider
  // and taller than any tablet, and than a laptop at its usual scaling. There every control
  // sits in one column on the side where the teacher stands, the side switch (#side) says which.
  var LARGE_WIDTH = 1600, LARGE_HEIGHT = 900;
  // How long the link's message stays, and that of a link that could not be opened.
  var LINK_MS = 4000, LINK_ERROR_MS = 15000;
  // The controls join the page REVEAL_MS after its first picture, or at once after the answer to
  // a key or press that comes sooner.
  var REVEAL_MS = 100;
  // How the program scales the picture (FitPicture's kinds).
  var WHOLE = 0, SHARP = 1;
  var KIND_NAMES = ['whole', 'sharp', 'smooth'];
  // The kinds of queued events, as web_frontend.cpp reads them.
  var KEY_DOWN = 1, TYPE_KEY = 2, PRESS = 3, MOVE = 4, RELEASE = 5, CANCEL = 6, LEAVE = 7, FIT = 8,
    SAVE = 9, HISTORY = 10, LINK = 11;
  // The history buttons' moves (web_frontend.cpp's kHistoryMoves).
  var BACK = 0, FORWARD = 1, TO_SHAPE = 2;
  // Places of a key-down (KeyDown::Place, in web_frontend.cpp's order).
  var CHARACTER = 0, KEYPAD_DIGIT = 1, MODIFIER = 8, COMPUTER = 9, OTHER = 10;
  var CODE_PLACES = {
    ArrowRight: 2, ArrowLeft: 3, ArrowUp: 4, ArrowDown: 5, Enter: 6, NumpadEnter: 6, F11: 7, Home: 11
  };
  // Shift, Ctrl, Alt, the system keys and the lock keys, by key value.
  var MODIFIERS = /^(Shift|Control|Alt|AltGraph|Meta|OS|Super|Hyper|Fn|FnLock|CapsLock|NumLock|ScrollLock|Symbol|SymbolLock)$/;
  // Keys of the computer rather than the lesson: volume, media, brightness, the application-menu
  // key, Print Screen, Pause and the input-method keys, by place or by key value.
  var COMPUTER_KEYS = /^(AudioVolume|Media|Brightness)|^(ContextMenu|PrintScreen|Pause|Convert|NonConvert|KanaMode|Lang1|Lang2|Zenkaku|Hankaku|ZenkakuHankaku|Romaji|Hiragana|Katakana|HiraganaKatakana|Eisu|Alphanumeric|Process)$/;
  // Keys the browser keeps: reloading (F5), its developer tools (F12), moving between the
  // page's buttons (Tab) and leaving fullscreen (Escape).
  var BROWSER_KEYS = /^(F5|F12|Tab|Escape)$/;

  var root = document.documentElement;
  var body = document.body;
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var view = document.getElementById('view');
  var screenText = document.getElementById('screen-text');
  var statusLine = document.getElementById('status-line');
  var arrows = document.getElementById('arrows');
  var digits = document.getElementById('digits');
  var clusters = [arrows, digits];
  var bar = document.getElementById('bar');
  var toggleButton = document.getElementById('keys-toggle');
  var fullButton = document.getElementById('fullscreen');
  var saveButton = document.getElementById('save');
  var saveBox = document.getElementById('save-box');
  var endedBox = document.getElementById('ended');
  var restartButton = document.getElementById('restart');
  var faultBox = document.getElementById('fault');
  var historyBar = document.getElementById('history');
  var sideButton = document.getElementById('side');
  var linkBox = document.getElementById('link-box');
  var linkField = document.getElementById('link-field');

  var context = canvas.getContext('2d', { alpha: false });
  var viewContext = null;
  var middle = null, middleContext = null;  // the nearest-neighbour enlargement of sharp scaling

  // What the page is doing, for the browser tests and anyone curious in the developer tools.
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
  // yet). `layouts`: the arrangements the window allowed at the last refit, in the order offered
  // to the program, { name, width, height } of the picture's area in device px. `shownText`:
  // { text, at } of the status line's last message; `textGone`: when it was last emptied.
  var status = {
    starts: 0, frames: 0, shown: 0, waiting: false, queued: 0, ended: false,
    scale: 0, kind: '', fitted: '', layout: '', keys: false, pointer: '', saved: 0,
    picture: null, text: '', log: '', link: '', copied: false, badLink: '', hold: null,
    settled: null, bar: { woken: 0, calm: null }, layouts: [], shownText: null, textGone: null
  };
  window.gaikaku = status;
  var hash = addressHash();
  // Class hook (web/class/pupil.js sends this log to the teacher): #class= keeps it as #log does,
  // and the class's seat question (data-own-keys) keeps the keys typed into it.
  var keepLog = hash.log || /(^#|&)class=/.test(location.hash);
  function classOwnKeys(event) { return !!(event.target.closest && event.target.closest('[data-own-keys]')); }

  var program = null;  // the running program: its queued events, and the wake-up of its wait

  function startProgram() {
    if (!window.gaikakuModule) return showFault();
    var run = { events: [], wake: null, ended: false };
    program = run;
    status.starts += 1;
    status.ended = false;
    status.waiting = false;
    status.queued = 0;
    status.log = '';
    endedBox.hidden = true;
    clusters.forEach(function (cluster) { cluster.classList.remove('off'); });
    var module = {
      page: {
        takeEvent: function () {
          var event = run.events.shift() || null;
          status.queued = run.events.length;
          return event;
        },
        // Wakes at the next queued event, or after `ms` milliseconds (none: -1).
        sleep: function (ms) {
          return new Promise(function (resolve) {
            var timer = ms >= 0 ? setTimeout(done, ms) : 0;
            function done() {
              clearTimeout(timer);
              run.wake = null;
              status.waiting = false;
              resolve();
            }
            run.wake = done;
            status.waiting = !run.ended;
          });
        },
        // Wakes at the next queued event, once the display frame that paints the picture has
        // ended, or after `ms` milliseconds, whichever comes first. Not a wait for keys: the page
        // is not idle in it.
        sleepUntilPainted: function (ms) {
          return new Promise(function (resolve) {
            var timer = setTimeout(done, ms);
            var frame = requestAnimationFrame(function () {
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
          });
        },
        layouts: measureLayouts,
        showLayout: function (index) { showLayout(Number(index)); },
        present: present,
        showText: function (text) { screenText.textContent = text; },
        showCursor: function (name) {
          stage.className = name;
          status.pointer = name;
        },
        showStatus: showStatusText,
        showLog: function (text) { status.log = text; },
        // The first start opens at the moment the address names; "start again" at the menu.
        moment: function () { return status.starts === 1 ? hash.keys : ''; },
        showBadLink: showBadLink,
        showLink: showLink,
        toggleFullscreen: toggleFullscreen,
        download: download,
        showEnded: function () {
          run.ended = true;
          answerMoment(null);
          status.ended = true;
          status.waiting = false;
          endedBox.hidden = false;
          clusters.forEach(function (cluster) { cluster.classList.add('off'); });
          restartButton.focus();
        }
      },
      // The page calls main itself, once the module is ready (at once where it compiles in one
      // go): the runtime's own call of main ends with an exception thrown and caught.
      noInitialRun: true,
      onRuntimeInitialized: function () { module._main(keepLog ? 1 : 0, 0); },
      onAbort: showFault
    };
    try {
      createGaikaku(module).catch(showFault);
    } catch (error) {
      showFault();
    }
  }

  // A browser without DecompressionStream cannot unpack the program, and one without
  // WebAssembly's vector instructions cannot compile it (load_module.js): too old for the page.
  function showFault() {
    program = null;
    answerMoment(null);
    var loaded = window.gaikakuModule;
    if (!loaded || loaded.tooOld) {
      faultBox.firstElementChild.textContent = 'このブラウザは古いため、このページを使えません。新しい版のブラウザで開いてください。';
    }
    faultBox.hidden = false;
  }

  // Queues an event for the program's session and wakes its wait. Page events (a new window
  // size, a save) are answered after the end too; keys and pointers are not. Moves that follow
  // each other are merged: only where the pointer has got to matters.
  function queue(event) {
    var run = program;
    if (!run || (run.ended && event[0] !== FIT && event[0] !== SAVE)) return;
    var events = run.events, last = events[events.length - 1];
    if ((event[0] === KEY_DOWN || event[0] === TYPE_KEY) && events.length >= KEY_LIMIT) return;
    if (last && event[0] === MOVE && last[0] === MOVE && last[3] === event[3] && last[4] === event[4]) {
      events[events.length - 1] = event;
    } else {
      events.push(event);
    }
    status.queued = events.length;
    if (revealTimer) revealNext = true;
    if (run.wake) run.wake();
  }

  // ---- Keys from the keyboard ----

  // Whether the browser keeps a key-down for itself: its shortcuts with Ctrl, ⌘ or Alt (but
  // Ctrl+S and Ctrl+Shift+S save the picture), and BROWSER_KEYS.
  function browserKeeps(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) {
      return !(event.ctrlKey && !event.metaKey && !event.altKey && (event.key || '').toLowerCase() === 's') &&
        !historyKey(event);
    }
    return BROWSER_KEYS.test(event.code) || BROWSER_KEYS.test(event.key);
  }

  // A key-down as the session's KeyDown: arrows, Enter, F11 and digits by their place on the
  // keyboard (so NumLock and the layout do not matter), other keys by the character they type.
  function keyDownEvent(event) {
    var code = event.code || '', key = event.key || '';
    var spot = OTHER, character = 0;
    var digit = /^(Digit|Numpad)([0-9])$/.exec(code);
    if (digit) {
      spot = digit[1] === 'Digit' ? CHARACTER : KEYPAD_DIGIT;
      character = digit[2].charCodeAt(0);
    } else if (Object.prototype.hasOwnProperty.call(CODE_PLACES, code)) {
      spot = CODE_PLACES[code];
    } else if (MODIFIERS.test(key)) {
      spot = MODIFIER;
    } else if (COMPUTER_KEYS.test(code) || COMPUTER_KEYS.test(key)) {
      spot = COMPUTER;
    } else if (key.length === 1 && key >= ' ' && key <= '~') {
      spot = CHARACTER;
      character = key.toLowerCase().charCodeAt(0);
    }
    return [KEY_DOWN, spot, character, event.altKey ? 1 : 0, event.ctrlKey || event.metaKey ? 1 : 0,
      event.shiftKey ? 1 : 0, event.repeat ? 1 : 0];
  }

  // The steps through the history: Ctrl+Z back, Ctrl+Y and Ctrl+Shift+Z forward, Ctrl+Home to the
  // decided shape; ⌘ counts as Ctrl for them, as a Mac's undo and redo are ⌘Z and ⌘⇧Z (elsewhere
  // the system key with Z never reaches a page as a browser shortcut).
  function historyKey(event) {
    var key = (event.key || '').toLowerCase();
    return !event.altKey && (event.ctrlKey || event.metaKey) && (key === 'z' || key === 'y' || event.code === 'Home');
  }

  window.addEventListener('keydown', function (event) {
    showSaveChoice(false);
    // A key an input method is composing with (key code 229) is the input method's; the link's
    // text field keeps its own keys (selecting, copying).
    if (event.key === 'Tab') wake();
    if (!program || program.ended || event.isComposing || event.keyCode === 229 || event.target === linkField ||
      classOwnKeys(event) || browserKeeps(event)) return;
    event.preventDefault();
    queue(keyDownEvent(event));
  }, true);

  // ---- On-screen keys: a press types the key, holding it repeats it ----

  // A button that acts when pressed and, if `repeats`, again while held, as a keyboard's key
  // repeats: first after HOLD_DELAY ms, then 15 a second. `act(repeat)`. A press without a
  // pointer (the keyboard, assistive technology) acts once. Returns what stops its repeat.
  function pressAndHold(button, act, repeats) {
    var timer = 0;
    var hold = null;  // this button's press in status.hold, until let go
    var wanted = 0;   // the wait the pending repeat asked for
    function release(event) {
      clearTimeout(timer);
      timer = 0;
      button.classList.remove('down');
      if (hold) {
        hold.released = performance.now();
        hold.by = event ? event.type : 'stop';
        hold = null;
      }
    }
    // Each repeat waits from the one before, however late that came: a held key never makes up
    // for lost time with a burst of keys.
    function wait(ms) {
      wanted = ms;
      hold.due = performance.now() + ms;
      timer = setTimeout(again, ms);
    }
    function again() {
      hold.count += 1;
      if (hold.repeats.length < HOLD_RECORD) hold.repeats.push({ at: performance.now(), wanted: wanted });
      act(true);
      wait(HOLD_INTERVAL);
    }
    button.addEventListener('pointerdown', function (event) {
      if (event.button !== 0) return;
      event.preventDefault();
      // A finger holds on to what it touched; let go of it, so that sliding off is noticed.
      if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
      release(event);
      button.classList.add('down');
      hold = { key: button.id || button.getAttribute('data-key'), pressed: performance.now(), count: 0,
        repeats: [], due: null, released: null, by: '' };
      status.hold = hold;
      act(false);
      if (repeats) wait(HOLD_DELAY);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('pointerleave', release);
    button.addEventListener('click', function (event) {
      if (event.detail === 0) act(false);
    });
    return function () { release(null); };
  }

  var holds = [];  // stops the repeat of each key
  Array.prototype.forEach.call(document.querySelectorAll('[data-key]'), function (button) {
    var code = Number(button.getAttribute('data-key'));
    holds.push(pressAndHold(button, function (repeat) { queue([TYPE_KEY, code, repeat ? 1 : 0]); }, true));
  });
  clusters.forEach(function (cluster) {
    cluster.addEventListener('mousedown', function (event) { event.preventDefault(); });
    cluster.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });
  document.addEventListener('dblclick', function (event) { event.preventDefault(); });

  // ---- Pointers on the picture's area, for the session's drags and cursor ----

  // The picture's area (the chosen layout's whole device pixels), in CSS px from the window's
  // corner: pointer positions are handed over from its top-left corner.
  var area = { left: 0, top: 0 };
  var captured = null;  // the pointer held on to between its press and its release
  var zoom = { x: 0, y: 0, scale: 1 };  // the browser's own zoom, should it zoom (followZoom)

  // The main button, the first finger or a pen's tip; not the mouse's other buttons or another finger.
  function primary(event) {
    return event.isPrimary && !(event.pointerType === 'mouse' && event.button > 0);
  }
  function sendPointer(kind, event, isPrimary) {
    queue([kind, (event.clientX - zoom.x) * zoom.scale - area.left, (event.clientY - zoom.y) * zoom.scale - area.top,
      isPrimary ? 1 : 0, event.pointerType === 'mouse' ? 1 : 0]);
  }
  stage.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    var isPrimary = primary(event);
    if (isPrimary && captured === null) {
      captured = event.pointerId;
      stage.setPointerCapture(event.pointerId);
    }
    sendPointer(PRESS, event, isPrimary);
  });
  stage.addEventListener('pointermove', function (event) {
    sendPointer(MOVE, event, event.isPrimary);
  });
  stage.addEventListener('pointerup', function (event) {
    if (event.pointerId === captured) captured = null;
    sendPointer(RELEASE, event, primary(event));
  });
  function cancel(event) {
    if (event.pointerId !== captured) return;
    captured = null;
    queue([CANCEL]);
  }
  stage.addEventListener('pointercancel', cancel);
  stage.addEventListener('lostpointercapture', cancel);
  stage.addEventListener('pointerleave', function (event) {
    if (event.pointerType === 'mouse' && captured === null) queue([LEAVE]);
  });
  // WebKit, letting go of the captured pointer, says the mouse left the picture and came back,
  // with no move after: where it came back is where it rests.
  stage.addEventListener('pointerenter', function (event) {
    if (event.pointerType === 'mouse' && captured === null) sendPointer(MOVE, event, true);
  });
  stage.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // ---- The bar: keys shown or hidden, fullscreen, save ----

  // The keys are shown at the start where fingers or a pen are the main pointer.
  var keysShown = !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  function showKeys(shown) {
    keysShown = shown;
    status.keys = shown;
    clusters.forEach(function (cluster) { cluster.hidden = !shown; });
    if (!shown) holds.forEach(function (stop) { stop(); });
    toggleButton.textContent = shown ? 'キーをかくす' : 'キーを出す';
    toggleButton.setAttribute('aria-expanded', String(shown));
  }
  showKeys(keysShown);
  toggleButton.addEventListener('click', function () {
    showKeys(!keysShown);
    toggleButton.blur();
    refit();
  });

  // 「画像を保存」 offers the two renderings of the picture: the screen's colours, or a white
  // ground for worksheets (Ctrl+S and Ctrl+Shift+S save them straight away). A key, a tap beside
  // the choices or 「やめる」 closes them without saving.
  function showSaveChoice(shown) { saveBox.hidden = !shown; }
  saveButton.addEventListener('click', function () {
    saveButton.blur();
    showSaveChoice(true);
  });
  [['save-screen', 0], ['save-paper', 1], ['save-cancel', -1]].forEach(function (choice) {
    document.getElementById(choice[0]).addEventListener('click', function () {
      showSaveChoice(false);
      if (choice[1] >= 0) queue([SAVE, choice[1]]);
    });
  });
  saveBox.addEventListener('click', function (event) {
    if (event.target === saveBox) showSaveChoice(false);
  });

  // A saved picture (PNG bytes from the program), downloaded under the name the session chose.
  function download(name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    status.saved += 1;
  }

  restartButton.addEventListener('click', startProgram);

  // ---- The side of a large screen's controls: the teacher's, kept by the page ----

  // Where the page may keep it: a browser may have no storage for a file's page, or refuse it
  // (private windows, settings); then the choice lasts as long as the page. It is read when a
  // large screen's layout first needs it: reading the storage waits for the browser (several
  // milliseconds from a file), which no other screen should spend before its first picture.
  var SIDE_KEY = 'gaikaku-side';
  var onLeft = null;  // not read yet
  function sideOnLeft() {
    if (onLeft === null) {
      onLeft = false;
      try {
        onLeft = window.localStorage.getItem(SIDE_KEY) === 'left';
      } catch (error) {}
    }
    return onLeft;
  }
  function sideLabel() { sideButton.textContent = sideOnLeft() ? '右へ →' : '← 左へ'; }
  sideButton.addEventListener('click', function () {
    onLeft = !sideOnLeft();
    sideLabel();
    sideButton.blur();
    try {
      window.localStorage.setItem(SIDE_KEY, onLeft ? 'left' : 'right');
    } catch (error) {}
    refit();
  });

  // ---- The history: back, forward, the decided shape, and the link of the moment shown ----

  // What the page's address asks for: `log` (#log: the tests' hook) and `keys` (#keys=SCRIPT: the
  // moment to open at, its key script URL-encoded), joined by "&". A script that cannot be
  // decoded is told at once, and the page opens at the menu.
  function addressHash() {
    var asked = { log: false, keys: '' };
    location.hash.slice(1).split('&').forEach(function (part) {
      if (part === 'log') asked.log = true;
      if (part.slice(0, 5) !== 'keys=') return;
      try {
        asked.keys = decodeURIComponent(part.slice(5));
      } catch (error) {
        showBadLink('the link\'s %-escapes cannot be decoded\tリンクの % の書き方が読めません');
      }
    });
    return asked;
  }
  // A new #keys= in the address bar only changes the hash: opening it means loading anew.
  window.addEventListener('hashchange', function () {
    if (/(^#|&)keys=/.test(location.hash)) location.reload();
  });

  // A message of the page's own in the status line, for `ms` milliseconds.
  var noticeTimer = 0;
  function notice(text, ms) {
    clearTimeout(noticeTimer);
    showStatusText(text);
    noticeTimer = setTimeout(function () {
      if (status.text === text) showStatusText('');
    }, ms);
  }
  function showStatusText(text) {
    statusLine.textContent = text;
    statusLine.hidden = !text;
    if (text) status.shownText = { text: text, at: performance.now() };
    else if (status.text) status.textGone = performance.now();
    status.text = text;
  }

  // A link that names no moment of the lesson: why, for the teacher, while the menu shows.
  // `why`: the English, a tab, the Japanese the notice tells.
  function showBadLink(why) {
    var told = why.split('\t');
    status.badLink = told[0];
    status.badLinkJapanese = told[1] || told[0];
    notice('リンクの場面を開けませんでした (' + status.badLinkJapanese + ')。メニューから始めます。', LINK_ERROR_MS);
  }

  // The link of a moment from its key script: the page's own address with #keys=. The one rule
  // for the link button and for the site's QR code.
  function momentLink(script) {
    return location.href.split('#')[0] + '#keys=' + encodeURIComponent(script);
  }

  // Who asked for the link of the moment shown through window.gaikakuMomentLink (the site's QR
  // code): answered with the program's next link instead of the clipboard, or with null where
  // there is no moment (the menu, a program that ended).
  var momentAsked = [];
  function answerMoment(link) {
    var asked = momentAsked;
    momentAsked = [];
    asked.forEach(function (answer) { answer(link); });
  }
  window.gaikakuMomentLink = function (answer) {
    if (!program || program.ended) return answer(null);
    momentAsked.push(answer);
    queue([LINK]);
  };

  // The link of the moment shown, from its key script: copied to the clipboard, or, where the
  // browser refuses that (a page opened from a file, say), shown in a field to copy by hand.
  function showLink(script) {
    if (momentAsked.length) return answerMoment(script ? momentLink(script) : null);
    var link = momentLink(script);
    status.link = link;
    status.copied = false;
    function refused() {
      linkField.value = link;
      linkBox.hidden = false;
      linkField.focus();
      linkField.select();
      notice('この場面のリンクです。下の欄からコピーしてください。', LINK_MS);
    }
    var clipboard = navigator.clipboard;
    if (!clipboard || !clipboard.writeText) return refused();
    clipboard.writeText(link).then(function () {
      status.copied = true;
      linkBox.hidden = true;
      notice('この場面のリンクをコピーしました。', LINK_MS);
    }, refused);
  }
  document.getElementById('link-close').addEventListener('click', function () { linkBox.hidden = true; });

  // A history button acts when pressed; back and forward repeat while held, as the on-screen
  // keys do.
  function historyButton(id, act, repeats) {
    pressAndHold(document.getElementById(id), act, repeats);
  }
  historyButton('back', function () { queue([HISTORY, BACK]); }, true);
  historyButton('forward', function () { queue([HISTORY, FORWARD]); }, true);
  historyButton('to-shape', function () { queue([HISTORY, TO_SHAPE]); }, false);
  historyButton('link', function () { queue([LINK]); }, false);
  historyBar.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // Fullscreen, where the browser allows it for the page.
  var requestFull = root.requestFullscreen || root.webkitRequestFullscreen;
  function fullElement() { return document.fullscreenElement || document.webkitFullscreenElement; }
  if (!requestFull || !(document.fullscreenEnabled || document.webkitFullscreenEnabled)) {
    fullButton.hidden = true;
  }
  function toggleFullscreen() {
    if (fullButton.hidden) return;
    var result = fullElement() ? (document.exitFullscreen || document.webkitExitFullscreen).call(document)
      : requestFull.call(root);
    if (result && result.catch) result.catch(function () {});
  }
  fullButton.addEventListener('click', function () {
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
  function isFull() {
    return !!fullElement() || !!(window.matchMedia && window.matchMedia('(display-mode: fullscreen)').matches);
  }

  // ---- Fullscreen: the picture first ----

  // In fullscreen the bar, the history and the side switch give way CALM_MS after the pointer
  // last moved or touched, and come back at its next move or touch (or Tab). With the keys
  // hidden the layout leaves them no room: the picture takes the whole screen and they come
  // back over its edge, so that the picture never moves for them. A finger or pen that brings
  // them back by touching the picture does nothing else there; a shown key acts as always.
  var CALM_MS = 3000;
  var calm = false, calmTimer = 0, waking = null, lastAt = '';
  function wake() {
    clearTimeout(calmTimer);
    var wasCalm = calm;
    calm = false;
    body.classList.remove('calm');
    status.bar = { woken: performance.now(), calm: null };
    if (wasCalm) arranged();
    if (isFull()) {
      calmTimer = setTimeout(function () {
        calm = true;
        body.classList.add('calm');
        status.bar.calm = performance.now();
      }, CALM_MS);
    }
  }
  // The bar has given way once its fade has ended.
  bar.addEventListener('transitionend', function (event) {
    if (calm && event.target === bar && event.propertyName === 'visibility') arranged();
  });
  window.addEventListener('pointerdown', function (event) {
    if (calm && event.pointerType !== 'mouse' && stage.contains(event.target)) {
      waking = event.pointerId;
      event.stopPropagation();
      event.preventDefault();
    }
    wake();
  }, true);
  // A move with no button down wakes them; the browser's own moves at a still mouse (after a
  // change of layout) do not.
  window.addEventListener('pointermove', function (event) {
    var at = event.screenX + ' ' + event.screenY;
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

  // ---- Layout: the picture as large as the window allows, the controls around it ----

  // The arrangements of controls possible in the window now, each with the area it leaves to
  // the picture. The program picks the one that shows the picture largest (showLayout). Sizes
  // come from the window and the constants above, so that no layout of the page is needed.
  var layouts = [];
  function measureLayouts() {
    var width = window.innerWidth, height = window.innerHeight;
    var ratio = window.devicePixelRatio || 1;
    var made = { viewport: width + 'x' + height + '@' + ratio, full: isFull(), keys: keysShown };
    // The bar's shown buttons (the site's page adds one of its own).
    var buttons = bar.querySelectorAll('button:not([hidden])').length;
    var buttonWidth = Math.min(BUTTON_WIDTH, Math.floor((width - 2 * EDGE - (buttons - 1) * KEY_GAP) / buttons));
    var row = { width: buttons * buttonWidth + (buttons - 1) * KEY_GAP, height: BUTTON_HEIGHT };
    var column = { width: buttonWidth, height: buttons * BUTTON_HEIGHT + (buttons - 1) * KEY_GAP };
    var cluster = function (k) { return 3 * k + 2 * KEY_GAP; };
    var history = historyShapes(width, row, column);
    layouts = [];
    function add(name, area, key, place) {
      layouts.push({ name: name, area: area, device: deviceArea(area, ratio), key: key, buttonWidth: buttonWidth,
        place: place, made: made });
    }
    var large = width >= LARGE_WIDTH && height >= LARGE_HEIGHT;
    var toLeft = large && sideOnLeft();  // storage is read for a large screen only
    made.side = large ? (toLeft ? 'left' : 'right') : '';
    var switchRoom = BUTTON_HEIGHT + GROUP_GAP;  // the side switch, above the column
    var grid = history.grid;
    if (!keysShown) {
      // The bar under the picture, or beside it (on a large screen on the chosen side, under
      // the side switch).
      var lines = history.row;
      var barRow = lines.height + 2 * EDGE;
      add('bar-below', { x: 0, y: 0, width: width, height: height - barRow }, 0,
        lines.at((width - lines.width) / 2, height - EDGE - lines.height));
      var stack = history.column;
      var barColumn = stack.width + 2 * EDGE;
      var stackX = toLeft ? EDGE : width - EDGE - stack.width;
      var stackY = (height - stack.height + (large ? switchRoom : 0)) / 2;
      var beside = stack.at(stackX, stackY);
      if (large) beside.side = { x: stackX, y: stackY - switchRoom, width: stack.width };
      add('bar-beside', { x: toLeft ? barColumn : 0, y: 0, width: width - barColumn, height: height }, 0, beside);
      if (isFull()) {
        // Fullscreen: the whole screen to the picture; the bar over it where it would take least.
        var scale = function (layout) { return Math.min(layout.area.width / WIDTH, layout.area.height / HEIGHT); };
        var over = layouts[scale(layouts[0]) >= scale(layouts[1]) ? 0 : 1].place;
        layouts = [];
        add('bar-over', { x: 0, y: 0, width: width, height: height }, 0, over);
      }
    } else if (large) {
      // A large screen: the side switch, the bar, the history, the arrows and the digits in one
      // column, its keys as large as the picture's margin at 16:10 allows.
      var fixed = switchRoom + column.height + KEY_GAP + grid.height + 2 * GROUP_GAP;
      var kw = Math.max(KEY_MIN, Math.min(KEY_MAX,
        Math.floor((width - height * WIDTH / HEIGHT - 2 * EDGE - 2 * KEY_GAP) / 3),
        Math.floor(((height - 2 * EDGE - fixed) / 2 - 2 * KEY_GAP) / 3)));
      var keysWidth = cluster(kw), columnWidth = Math.max(keysWidth, column.width);
      var middle = toLeft ? EDGE + columnWidth / 2 : width - EDGE - columnWidth / 2;
      var barX = middle - column.width / 2, keysX = middle - keysWidth / 2;
      var y = (height - fixed - 2 * keysWidth) / 2;
      var keysY = y + fixed - GROUP_GAP;
      add('keys-side', { x: toLeft ? columnWidth + 2 * EDGE : 0, y: 0, width: width - columnWidth - 2 * EDGE, height: height }, kw, {
        side: { x: barX, y: y, width: column.width },
        bar: { x: barX, y: y + switchRoom, column: true },
        history: grid.spot(barX, y + switchRoom + column.height + KEY_GAP),
        arrows: { x: keysX, y: keysY },
        digits: { x: keysX, y: keysY + keysWidth + GROUP_GAP }
      });
    } else if (width > height) {
      // Landscape: the keys in a strip along the bottom, at most a quarter of the height ...
      var k = Math.min(KEY_MAX, Math.floor((height / 4 - 2 * EDGE - 2 * KEY_GAP) / 3));
      var stripWidth = 2 * cluster(k) + column.width + 2 * GROUP_GAP + KEY_GAP + grid.width;
      if (k >= KEY_MIN && stripWidth + 2 * EDGE <= width) {
        var strip = cluster(k) + 2 * EDGE;
        var left = (width - stripWidth) / 2, top = height - EDGE - cluster(k);
        var barLeft = left + 2 * (cluster(k) + GROUP_GAP);
        add('keys-below', { x: 0, y: 0, width: width, height: height - strip }, k, {
          arrows: { x: left, y: top },
          digits: { x: left + cluster(k) + GROUP_GAP, y: top },
          bar: { x: barLeft, y: top + (cluster(k) - column.height) / 2, column: true },
          history: grid.spot(barLeft + column.width + KEY_GAP, top + (cluster(k) - grid.height) / 2)
        });
      }
      // ... or beside the picture, the arrows left and the digits right (a phone's two thumbs).
      var kb = Math.max(28, Math.min(KEY_MIN, Math.floor((height - 2 * EDGE - GROUP_GAP - column.height - 2 * KEY_GAP) / 3)));
      var side = Math.max(cluster(kb), column.width) + EDGE + EDGE / 2;
      var leftColumn = cluster(kb) + GROUP_GAP + column.height;
      var rightColumn = cluster(kb) + GROUP_GAP + grid.height;
      add('keys-beside', { x: side, y: 0, width: width - 2 * side, height: height }, kb, {
        arrows: { x: (side - cluster(kb)) / 2, y: (height - leftColumn) / 2 },
        bar: { x: (side - column.width) / 2, y: (height - leftColumn) / 2 + cluster(kb) + GROUP_GAP, column: true },
        digits: { x: width - side + (side - cluster(kb)) / 2, y: (height - rightColumn) / 2 },
        history: grid.spot(width - side + (side - grid.width) / 2, (height - rightColumn) / 2 + cluster(kb) + GROUP_GAP)
      });
    } else {
      // Portrait: the picture above, the keys and the bar under it.
      var kp = Math.max(32, Math.min(KEY_MAX, Math.floor((width - 2 * EDGE - GROUP_GAP - 4 * KEY_GAP) / 6)));
      var pair = 2 * cluster(kp) + GROUP_GAP;
      var under = history.row;
      var block = cluster(kp) + GROUP_GAP / 2 + under.height;
      var topPad = height - EDGE - block;
      var spots = under.at((width - under.width) / 2, topPad + cluster(kp) + GROUP_GAP / 2);
      spots.arrows = { x: (width - pair) / 2, y: topPad };
      spots.digits = { x: (width - pair) / 2 + cluster(kp) + GROUP_GAP, y: topPad };
      add('keys-below', { x: 0, y: 0, width: width, height: topPad - EDGE }, kp, spots);
    }
    status.layouts = layouts.map(function (layout) {
      return { name: layout.name, width: layout.device.width, height: layout.device.height };
    });
    return layouts.map(function (layout) { return layout.device; });
  }

  // The history buttons beside the bar's: `row`, one line with the bar where they fit at
  // HISTORY_MIN, else a line of their own under it; `column`, a 2 x 2 block under the bar's
  // column, as wide as it; `grid`, that block alone. `at(x, y)` gives the bar's and the history's
  // spots for the whole at (x, y).
  function historyShapes(width, row, column) {
    var block = historyGrid(2, Math.floor((column.width - KEY_GAP) / 2));
    var rest = Math.floor((width - 2 * EDGE - row.width - 4 * KEY_GAP) / 4);
    var line = rest >= HISTORY_MIN ? historyGrid(4, Math.min(BUTTON_WIDTH, rest))
      : historyGrid(4, Math.min(BUTTON_WIDTH, Math.floor((width - 2 * EDGE - 3 * KEY_GAP) / 4)));
    var oneLine = rest >= HISTORY_MIN;
    var lines = {
      width: oneLine ? row.width + KEY_GAP + line.width : Math.max(row.width, line.width),
      height: oneLine ? row.height : row.height + KEY_GAP + line.height,
      at: function (x, y) {
        return oneLine ? { bar: { x: x, y: y, column: false }, history: line.spot(x + row.width + KEY_GAP, y) }
          : { bar: { x: x + (lines.width - row.width) / 2, y: y, column: false },
            history: line.spot(x + (lines.width - line.width) / 2, y + row.height + KEY_GAP) };
      }
    };
    var stack = {
      width: Math.max(column.width, block.width),
      height: column.height + KEY_GAP + block.height,
      at: function (x, y) {
        return { bar: { x: x, y: y, column: true }, history: block.spot(x, y + column.height + KEY_GAP) };
      }
    };
    return { row: lines, column: stack, grid: block };
  }
  // The four history buttons, `columns` to a line, each `buttonWidth` wide.
  function historyGrid(columns, buttonWidth) {
    var lines = Math.ceil(4 / columns);
    var grid = {
      width: columns * buttonWidth + (columns - 1) * KEY_GAP,
      height: lines * BUTTON_HEIGHT + (lines - 1) * KEY_GAP,
      spot: function (x, y) { return { x: x, y: y, columns: columns, buttonWidth: buttonWidth }; }
    };
    return grid;
  }
  // Places the history buttons where the layout put them.
  function placeHistory(spot) {
    historyBar.style.setProperty('--hc', String(spot.columns));
    historyBar.style.setProperty('--hw', spot.buttonWidth + 'px');
    place(historyBar, spot.x, spot.y);
  }

  // The whole device pixels inside an area given in CSS px.
  function deviceArea(area, ratio) {
    var left = Math.ceil(area.x * ratio - 1e-6), top = Math.ceil(area.y * ratio - 1e-6);
    var right = Math.floor((area.x + area.width) * ratio + 1e-6);
    var bottom = Math.floor((area.y + area.height) * ratio + 1e-6);
    return { x: left, y: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
  }

  function place(element, x, y, width, height) {
    element.style.left = x + 'px';
    element.style.top = y + 'px';
    if (width !== undefined) {
      element.style.width = width + 'px';
      element.style.height = height + 'px';
    }
  }

  // Arranges the page as layout `index`: the controls, and the picture's area.
  var chosen = null;
  function showLayout(index) {
    var layout = layouts[index];
    var ratio = window.devicePixelRatio || 1;
    var spots = layout.place;
    chosen = { layout: layout, ratio: ratio };
    arranging = true;
    place(stage, layout.area.x, layout.area.y, layout.area.width, layout.area.height);
    if (spots.arrows) {
      clusters.forEach(function (cluster) { cluster.style.setProperty('--k', layout.key + 'px'); });
      place(arrows, spots.arrows.x, spots.arrows.y);
      place(digits, spots.digits.x, spots.digits.y);
    }
    sideButton.hidden = !spots.side;
    if (spots.side) {
      sideLabel();
      place(sideButton, spots.side.x, spots.side.y, spots.side.width, BUTTON_HEIGHT);
    }
    bar.style.setProperty('--bw', layout.buttonWidth + 'px');
    bar.classList.toggle('column', spots.bar.column);
    place(bar, spots.bar.x, spots.bar.y);
    placeHistory(spots.history);
    area = { left: layout.device.x / ratio, top: layout.device.y / ratio };
    status.layout = layout.name;
  }

  // An arrangement finished (status.settled): a layout once its picture is on show (arranging
  // till then), the bar once it has given way or come back.
  var arranging = false;
  function arranged() {
    if (!chosen || arranging) return;
    var layout = chosen.layout, made = layout.made;
    status.settled = {
      generation: status.settled ? status.settled.generation + 1 : 1, viewport: made.viewport, full: made.full,
      keys: made.keys, side: layout.place.side ? made.side : '', bar: calm ? 'hidden' : 'shown', layout: layout.name
    };
  }
  function pictureShown() {
    status.shown = status.frames;
    if (arranging) {
      arranging = false;
      arranged();
    }
  }

  // Where the picture is shown, in CSS px, and how it is scaled.
  var fit = { kind: WHOLE, width: 0, height: 0, wholeScale: 1 };

  // Shows the picture (ImageData, 640 x 400; null: the one on show) where the session placed it: [x, y] its corner in
  // the area's device pixels, [width, height] its size in device pixels, then FitPicture's kind
  // and whole scale.
  function present(image, at) {
    if (image) {
      context.putImageData(image, 0, 0);
      status.frames += 1;
      if (status.frames === 1) {
        performance.mark('gaikaku-first-frame');
        revealTimer = setTimeout(revealControls, REVEAL_MS);
      } else if (revealNext) {
        revealNext = false;
        requestAnimationFrame(function () { setTimeout(revealControls, 0); });
      }
    }
    var ratio = chosen.ratio, device = chosen.layout.device;
    var width = at[2], height = at[3], kind = at[4], wholeScale = at[5];
    var left = device.x + at[0], top = device.y + at[1];
    // A transform, unlike CSS sizes and offsets (kept by the layout in 1/64 px), places and
    // scales the picture exactly at every pixel ratio.
    var shift = 'translate(' + left / ratio + 'px, ' + top / ratio + 'px) ';
    if (kind === WHOLE) {
      canvas.style.transform = shift + 'scale(' + wholeScale / ratio + ')';
      canvas.classList.remove('off');
      view.hidden = true;
    } else {
      if (view.width !== width || view.height !== height) {
        view.width = width;
        view.height = height;
        view.style.width = width + 'px';
        view.style.height = height + 'px';
      }
      view.style.transform = shift + 'scale(' + 1 / ratio + ')';
      view.hidden = false;
      canvas.classList.add('off');
      if (!viewContext) viewContext = view.getContext('2d', { alpha: false });
      if (kind === SHARP) {
        if (!middle) {
          middle = document.createElement('canvas');
          middleContext = middle.getContext('2d', { alpha: false });
        }
        if (middle.width !== WIDTH * wholeScale) {
          middle.width = WIDTH * wholeScale;
          middle.height = HEIGHT * wholeScale;
        }
      }
    }
    fit = { kind: kind, width: width, height: height, wholeScale: wholeScale };
    status.scale = width / WIDTH;
    status.kind = KIND_NAMES[kind];
    status.picture = { left: left / ratio, top: top / ratio, width: width / ratio, height: height / ratio };
    status.fitted = window.innerWidth + 'x' + window.innerHeight + '@' + ratio;
    body.classList.add('fitted');
    scheduleView();
  }

  // Shows the controls, after the first picture: laying out their text loads fonts, which would
  // hold back the answer to a key pressed meanwhile. After an answer they wait for the display
  // frame that paints it.
  var revealTimer = 0, revealNext = false;
  function revealControls() {
    clearTimeout(revealTimer);
    revealTimer = 0;
    revealNext = false;
    body.classList.remove('starting');
  }

  // Sharp and smooth scaling draw the frame into #view once per display frame.
  var viewScheduled = false;
  function scheduleView() {
    if (fit.kind === WHOLE) {
      pictureShown();
      return;
    }
    if (viewScheduled) return;
    viewScheduled = true;
    requestAnimationFrame(drawView);
  }
  function drawView() {
    viewScheduled = false;
    if (fit.kind === WHOLE) return;
    if (fit.kind === SHARP) {
      // Nearest neighbour to the next whole multiple, then a linear reduction to the exact size:
      // edges soften by at most one device pixel and every line keeps an even thickness.
      middleContext.imageSmoothingEnabled = false;
      middleContext.drawImage(canvas, 0, 0, middle.width, middle.height);
      viewContext.imageSmoothingEnabled = true;
      viewContext.imageSmoothingQuality = 'low';
      viewContext.drawImage(middle, 0, 0, fit.width, fit.height);
    } else {
      viewContext.imageSmoothingEnabled = true;
      viewContext.imageSmoothingQuality = 'medium';
      viewContext.drawImage(canvas, 0, 0, fit.width, fit.height);
    }
    pictureShown();
  }

  // Refit when the window changes size or turns, goes fullscreen, and when the pixel ratio
  // changes (browser zoom, another monitor).
  function refit() { queue([FIT]); }
  function watchRatio() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    if (!query.addEventListener) return;
    query.addEventListener('change', function () { refit(); watchRatio(); }, { once: true });
  }
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  watchRatio();

  // ---- No zoom: the page is the lesson's screen, not a page to enlarge ----

  // Two fingers, a trackpad's pinch (a wheel turned with Ctrl in Chromium and Firefox, gesture
  // events in Safari) and a double tap (touch-action in page.css) zoom nothing, wherever they
  // start.
  function refuse(event) { event.preventDefault(); }
  document.addEventListener('touchmove', function (event) {
    if (event.touches.length > 1 && event.cancelable) refuse(event);
  }, { passive: false });
  document.addEventListener('gesturestart', refuse);
  window.addEventListener('wheel', function (event) {
    if (event.ctrlKey) refuse(event);
  }, { passive: false });
  // A browser that zooms all the same: the page is drawn into the part of it on show, at its
  // own size, and pointers are read back through the same shift and scale.
  var visual = window.visualViewport;
  function followZoom() {
    zoom = { x: visual.offsetLeft, y: visual.offsetTop, scale: visual.scale };
    body.style.transform = zoom.scale === 1 ? '' :
      'translate(' + zoom.x + 'px, ' + zoom.y + 'px) scale(' + 1 / zoom.scale + ')';
    refit();
  }
  if (visual) {
    visual.addEventListener('resize', followZoom);
    visual.addEventListener('scroll', followZoom);
  }

  // The program starts once the page is parsed (the few bytes after this script), or once its
  // module is compiled if that comes later: the browser's load event then follows the first frame
  // at once where the module is ready by then, instead of waiting behind the display frame the
  // browser slips in when a script has run long.
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', startProgram, { once: true });
  } else {
    startProgram();
  }
})();
