// The site's part of the page (index.html on a web server only): keeps the page offline with
// the service worker, says when a new version is ready, and shows the link of the moment shown
// (or the page's address) as a QR code for the pupils' devices.
(function () {
  'use strict';

  var served = location.protocol === 'https:' || location.protocol === 'http:';
  var NOTICE_TIME = 8000;  // ms the update notice stays

  // The page's own address, without a fragment: what the pupils' devices open where there is
  // no moment to start at.
  function shareAddress() {
    return location.href.split('#')[0];
  }

  // ---- Offline: the service worker, and the notice of a new version ----

  var notice = document.getElementById('site-notice');
  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
    setTimeout(function () { notice.hidden = true; }, NOTICE_TIME);
  }

  if (served && navigator.serviceWorker) {
    // A page that a worker already served gets a new one only when a new version was stored.
    var hadWorker = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (hadWorker) showNotice('新しい版を用意しました。次に開いたときから新しい版になります。');
      hadWorker = true;
    });
    navigator.serviceWorker.register('sw.js').catch(function () {});
  }

  // ---- A class (#class=CODE in the address): the pupil's side, loaded only then ----

  // class.js is some 230 KB, which the browser reads and runs on the page's one thread: a key pressed
  // then waits for it. So it is loaded once the first frame is shown and no key or touch has come
  // for QUIET_MS, in a moment the browser says is idle where it tells (requestIdleCallback), and
  // at the latest LATEST_MS after the first frame even while keys keep coming. The keys typed
  // before it runs are in the page's log, which it sends from the run's start. Where it cannot be
  // fetched (the page opened offline from the service worker, which does not store it), it is
  // tried again when the browser is back online, and every RETRY_MS. window.gaikakuClassLoad
  // counts the tries and the failures, and says when (performance.now()) the first frame was
  // seen, the last key or press came before the first try, and that try was made, and the longest
  // pause between the first frame and keys or presses before it.
  if (served && /(^#|&)class=/.test(location.hash)) {
    var QUIET_MS = 300, LATEST_MS = 3000, RETRY_MS = 5000;
    var classLoaded = false, classTimer = 0, firstFrameAt = 0;
    var classLoad = window.gaikakuClassLoad = { tries: 0, failures: 0, framed: 0, input: 0, added: 0, pause: 0 };
    var loadClass = function () {
      if (classLoaded) return;
      classLoaded = true;
      ['keydown', 'pointerdown'].forEach(function (type) { removeEventListener(type, classQuiet, true); });
      var classScript = document.createElement('script');
      classScript.src = 'class/class.js';
      classScript.onerror = function () {
        classLoad.failures += 1;
        classScript.remove();
        var again = function () {
          removeEventListener('online', again);
          clearTimeout(retry);
          classLoaded = false;
          loadClass();
        };
        var retry = setTimeout(again, RETRY_MS);
        addEventListener('online', again);
      };
      classLoad.tries += 1;
      classLoad.added = classLoad.added || performance.now();
      document.head.appendChild(classScript);
    };
    var classQuiet = function (event) {
      var now = performance.now();
      if (event && firstFrameAt) classLoad.pause = Math.max(classLoad.pause, now - Math.max(classLoad.input, firstFrameAt));
      if (event) classLoad.input = now;
      if (!firstFrameAt) return;
      clearTimeout(classTimer);
      var left = Math.max(0, LATEST_MS - (now - firstFrameAt));
      // A timer's delay is whole milliseconds and may end a little before performance.now()
      // says it has: the rule is looked at again when it ends, and the wait made anew if neither
      // time has come (a key that came while waiting for the idle moment starts the quiet again).
      classTimer = setTimeout(function () {
        var go = function () {
          var at = performance.now();
          if (at - Math.max(classLoad.input, firstFrameAt) >= QUIET_MS || at - firstFrameAt >= LATEST_MS) loadClass();
          else if (!classLoaded) classQuiet();
        };
        if (window.requestIdleCallback) requestIdleCallback(go, { timeout: 1000 });
        else go();
      }, Math.ceil(Math.min(QUIET_MS, left)));
    };
    ['keydown', 'pointerdown'].forEach(function (type) { addEventListener(type, classQuiet, true); });
    (function framed() {
      if (!(window.gaikaku && window.gaikaku.frames > 0)) return requestAnimationFrame(framed);
      firstFrameAt = classLoad.framed = performance.now();
      classQuiet();
    })();
  }

  // ---- 「生徒の端末で開く」: the moment's link as a large QR code over the picture ----

  var shareButton = document.getElementById('share');
  var box = document.getElementById('share-box');
  var code = document.getElementById('share-code');
  var start = document.getElementById('share-start');
  var address = document.getElementById('share-address');
  var QUIET = 4;  // modules of white border a reader needs round the code
  // CSS px below the code for where the pupils start (one line) and the address (two at most).
  var TEXT_ROOM = 24 + 2 * 20 + 3 * 8;
  var encoder = null;  // loads qrcode.js (qrcode-generator) on the first use

  function loadEncoder() {
    encoder = encoder || new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = 'qrcode.js';
      script.onload = function () { resolve(window.qrcode); };
      script.onerror = function () { encoder = null; reject(new Error('qrcode.js')); };
      document.head.appendChild(script);
    });
    return encoder;
  }

  // The largest QR code shown: version 20, 97 modules a side, which holds an address of up to
  // 666 characters at level M. Its modules are still 6 device pixels or more in a projector's
  // 1280x800 window and about a centimetre on the classroom's screen, which a phone reads from
  // the back row; each version past it adds modules a reader must tell apart from further away.
  var LARGEST_VERSION = 20;

  // The code of `text`, or null where it needs a version past LARGEST_VERSION.
  function encode(qrcode, text) {
    var qr = qrcode(0, 'M');
    qr.addData(text);
    try {
      qr.make();
    } catch (error) {
      return null;  // longer than any QR code holds
    }
    return (qr.getModuleCount() - 17) / 4 <= LARGEST_VERSION ? qr : null;
  }

  // The link of the moment shown, from the page (null where there is none: the menu).
  function momentLink() {
    return new Promise(function (resolve) {
      if (window.gaikakuMomentLink) window.gaikakuMomentLink(resolve);
      else resolve(null);
    });
  }

  // Draws the code as large as the window allows, in whole device pixels per module.
  function draw(qr, text, where) {
    var count = qr.getModuleCount(), modules = count + 2 * QUIET;
    var ratio = window.devicePixelRatio || 1;
    var room = Math.min(window.innerWidth, window.innerHeight - TEXT_ROOM) * 0.9 * ratio;
    var cell = Math.max(1, Math.floor(room / modules));
    var size = cell * modules;
    code.width = size;
    code.height = size;
    code.style.width = size / ratio + 'px';
    code.style.height = size / ratio + 'px';
    var context = code.getContext('2d', { alpha: false });
    context.fillStyle = '#fff';
    context.fillRect(0, 0, size, size);
    context.fillStyle = '#000';
    for (var row = 0; row < count; row++) {
      for (var column = 0; column < count; column++) {
        if (qr.isDark(row, column)) context.fillRect((column + QUIET) * cell, (row + QUIET) * cell, cell, cell);
      }
    }
    start.textContent = where;
    address.textContent = text;
  }

  // The code of the moment shown where there is one and it fits, else of the page's address.
  function open() {
    Promise.all([loadEncoder(), momentLink()]).then(function (found) {
      var qrcode = found[0], link = found[1];
      var qr = link ? encode(qrcode, link) : null;
      var text = qr ? link : shareAddress();
      qr = qr || encode(qrcode, text);
      if (!qr) throw new Error('address too long');
      draw(qr, text, !link ? 'メニューから始まります。' : text === link ? 'この場面から始まります。'
        : 'この場面のリンクは QR コードには長すぎるため、メニューから始まります。');
      box.hidden = false;
      window.gaikakuShare = text;
    }).catch(function () {
      showNotice('QR コードを作れませんでした。ページを読み込み直してください。');
    });
  }
  function close() {
    box.hidden = true;
    window.gaikakuShare = null;
  }

  if (served && shareButton) {
    shareButton.hidden = false;
    // The bar has one more button now: the page arranges itself again.
    window.dispatchEvent(new Event('resize'));
    shareButton.addEventListener('click', function () {
      shareButton.blur();
      open();
    });
    box.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      close();
    });
    window.addEventListener('keydown', function (event) {
      if (!box.hidden && event.key === 'Escape') close();
    });
  }
})();
