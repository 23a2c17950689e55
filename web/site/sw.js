// The site's service worker: stores every file of the site on the first visit and serves the
// page from that store, so that it opens and runs with no network. A changed site (a new
// VERSION, written in by make_site.cjs) is stored beside the old one and used from the next open.
// Several copies of the site may share one host (a folder per version or class): each worker's
// stores are named after its own scope, and it replaces and serves only those.
'use strict';
var VERSION = '@VERSION@';
var FILES = @FILES@;
var PREFIX = 'gaikaku-';
var OWN = PREFIX + self.registration.scope + ' ';
var STORE = OWN + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(STORE).then(function (store) {
    // Past the browser's HTTP cache, so that a new version is stored whole.
    return store.addAll(FILES.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

// Whether a store is one this worker replaces: its own older versions, and a store of the
// earlier naming (PREFIX and the version alone) that holds this scope's own page.
function isOldStore(name) {
  if (name === STORE || name.indexOf(PREFIX) !== 0) return Promise.resolve(false);
  if (name.indexOf(OWN) === 0) return Promise.resolve(true);
  if (!/^[0-9a-f]+$/.test(name.slice(PREFIX.length))) return Promise.resolve(false);
  return caches.open(name).then(function (store) {
    return store.match(self.registration.scope).then(function (page) { return !!page; });
  });
}

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.map(function (name) {
      return isOldStore(name).then(function (old) { return old && caches.delete(name); });
    }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(STORE).then(function (store) {
    return store.match(request, { ignoreSearch: true }).then(function (found) {
      if (found) return found;
      // The folder's address and index.html are one page. Any other page under the scope is the
      // web server's (the class's teacher.html in class/ beside the site, say), not the lesson.
      var url = new URL(request.url);
      if (request.mode === 'navigate' && url.origin + url.pathname === self.registration.scope) {
        return store.match('index.html').then(function (page) { return page || fetch(request); });
      }
      return fetch(request);
    });
  }));
});
