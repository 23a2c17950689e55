// The site's part of the page (index.html on a web server only): keeps the page offline with
// the service worker, says when a new version is ready, and shows the page's address as a QR
// code for the pupils' devices.
(function () {
  'use strict';

  var served = location.protocol === 'https:' || location.protocol === 'http:';
  var NOTICE_TIME = 8000;  // ms the update notice stays

  // The address the pupils' devices open: the page's own, without a fragment. The one place
  // that decides it, so that a link to a moment of the lesson can be shown instead.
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

  // ---- 「生徒の端末で開く」: the page's address as a large QR code over the picture ----

  var shareButton = document.getElementById('share');
  var box = document.getElementById('share-box');
  var code = document.getElementById('share-code');
  var address = document.getElementById('share-address');
  var QUIET = 4;  // modules of white border a reader needs round the code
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

  // Draws the code as large as the window allows, in whole device pixels per module.
  function draw(qrcode, text) {
    var qr = qrcode(0, 'M');
    qr.addData(text);
    qr.make();
    var count = qr.getModuleCount(), modules = count + 2 * QUIET;
    var ratio = window.devicePixelRatio || 1;
    var room = Math.min(window.innerWidth, window.innerHeight - 48) * 0.9 * ratio;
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
    address.textContent = text;
  }

  function open() {
    var text = shareAddress();
    loadEncoder().then(function (qrcode) {
      draw(qrcode, text);
      box.hidden = false;
      window.gaikakuShare = text;
    }, function () {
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
