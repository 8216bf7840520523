// Keeps the game's files so it starts and plays with no network after the first visit.
// Each build has a cache of its own; a new build's worker replaces the old cache when it
// takes over, and the page itself is asked of the network first, so a new build shows on
// the next visit.
const BUILD = "@BUILD_ID@";
const FILES = @FILES@;
const CACHE = "runner-" + BUILD;
const PAGE = new URL("index.html", self.registration.scope).href;
const NETWORK_WAIT_MS = 4000; // a connection that hangs counts as none

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      // The hashed files come from the browser's cache where the page has just loaded them
      // (a name never changes its content); the page is asked again (it is sent "no-cache").
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting())
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("runner-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim())
  );
});

function networkFirst(request) {
  return new Promise((resolve) => {
    let settled = false;
    const fallback = () => {
      if (settled) return;
      settled = true;
      resolve(caches.match(PAGE).then((hit) => hit || fetch(request)));
    };
    const timer = setTimeout(fallback, NETWORK_WAIT_MS);
    fetch(request).then(
      (response) => {
        if (settled) return;
        if (!response.ok) return fallback();
        settled = true;
        clearTimeout(timer);
        resolve(response);
      },
      () => {
        clearTimeout(timer);
        fallback();
      }
    );
  });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === "navigate" || url.href.split("?")[0] === PAGE) {
    event.respondWith(networkFirst(request));
    return;
  }
  // Every other file's name carries its content's hash: a cached one is never stale.
  event.respondWith(caches.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request)));
});
