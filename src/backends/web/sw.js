// The page's service worker: the site's files from the network while there
// is one (so a new release shows on the next visit), from its cache when
// there is none. The cache is this release's and this place's alone.
'use strict';
const Release = '@RELEASE@';
const Prefix = 'vurnmap ' + self.registration.scope + ' ';
const Cache = Prefix + Release;
const Start = ['./', 'index.html', 'page.js', 'vurnmap.js', 'vurnmap.wasm', 'map.txt',
               'help.html', 'manifest.webmanifest', 'favicon.ico', 'icon-192.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(Cache).then((c) => c.addAll(Start)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith(Prefix) && n !== Cache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const request = e.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  e.respondWith(fetch(request, { cache: 'no-cache' }).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(Cache).then((c) => c.put(request, copy));
    }
    return response;
  }, () => caches.open(Cache).then((c) => c.match(request, { ignoreSearch: true })
    .then((hit) => hit || (request.mode === 'navigate' ? c.match('index.html') : undefined))
    .then((hit) => hit || Response.error()))));
});
