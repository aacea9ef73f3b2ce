// The page's service worker. The build writes SiteVersion and SiteFiles before this script:
// every file of the site, which the worker keeps in a cache of that version once installed, so
// that the page opens and works with no network after its first visit. A newer worker waits
// until the page's user takes it ('take-over', from the page's Reload offer): the page is never
// reloaded under someone editing or writing to a board.
'use strict';

const CacheName = `tonquill-${SiteVersion}`;

self.addEventListener('install', (event) => {
  // Past any HTTP cache: the files of this version, not older copies of them.
  event.waitUntil(caches.open(CacheName).then((cache) => cache.addAll(
    SiteFiles.map((name) => new Request(name, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('tonquill-') && name !== CacheName) await caches.delete(name);
    }
    // The first visit's page is served from here from now on, not only after its next load.
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The site's own files from the cache, whatever the address's query (?sim); the folder's
// address is its index.html. Anything else goes to the network as it would.
async function siteResponse(request) {
  const url = new URL(request.url);
  const key = url.pathname.endsWith('/') ? new URL('index.html', url).href : request;
  const cached = await (await caches.open(CacheName)).match(key, { ignoreSearch: true });
  return cached ?? fetch(request);
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method === 'GET' && new URL(request.url).origin === self.location.origin) {
    event.respondWith(siteResponse(request));
  }
});
