// The site's service worker: stores every file of the site on the first visit and serves the
// page from that store, so that it opens and runs with no network. A changed site (a new
// VERSION, written in by make_site.cjs) is stored beside the old one and used from the next open.
'use strict';
var VERSION = '@VERSION@';
var FILES = @FILES@;
var PREFIX = 'gaikaku-';
var STORE = PREFIX + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(STORE).then(function (store) {
    // Past the browser's HTTP cache, so that a new version is stored whole.
    return store.addAll(FILES.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(PREFIX) === 0 && name !== STORE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(STORE).then(function (store) {
    return store.match(request, { ignoreSearch: true }).then(function (found) {
      if (found) return found;
      // The folder's address and index.html are one page.
      if (request.mode === 'navigate') {
        return store.match('index.html').then(function (page) { return page || fetch(request); });
      }
      return fetch(request);
    });
  }));
});
