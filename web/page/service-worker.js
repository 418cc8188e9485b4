// service-worker.js — the game without a network, and on a network that never answers (a
// captive portal): on install it keeps the page's files (the page as "./" and as
// index.html, the game's script and WebAssembly, the sound worklet, the manifest and the
// icons it names) in a cache. A request for one of them goes to the network, so that a
// new build is seen at once; when the network fails, or has not answered within a few
// seconds, the kept copy serves, and a late answer still refreshes it behind. Every
// other request (recordings to watch, a score server's answers) is the network's alone.

const cacheName = "kiv-tesmarok";
const pageFiles = ["./", "index.html", "index.js", "index.wasm", "sound-worklet.js", "manifest.webmanifest"];
const networkWait = 3000; // ms before the kept copy serves

async function keepPageFiles() {
  const cache = await caches.open(cacheName);
  await cache.addAll(pageFiles);
  const manifest = await (await cache.match("manifest.webmanifest")).json();
  await cache.addAll(manifest.icons.map((icon) => icon.src));
}

self.addEventListener("install", (event) => {
  event.waitUntil(keepPageFiles().then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

// The network's answer, kept when it is good.
async function refreshed(request, cache) {
  const answer = await fetch(request);
  if (answer.ok) await cache.put(request, answer.clone());
  return answer;
}

// The network's answer if it comes in time, else the kept copy; with none kept, the
// network's answer whenever it comes.
async function pageFile(event, cache) {
  const kept = await cache.match(event.request, { ignoreSearch: true });
  const network = refreshed(event.request, cache);
  event.waitUntil(network.catch(() => {}));
  if (!kept) return network;
  const late = new Promise((done) => setTimeout(() => done(kept), networkWait));
  return Promise.race([network.catch(() => kept), late]);
}

// Whether a URL names one of the page's files, relative to the worker's scope.
function isPageFile(url) {
  const path = url.pathname.slice(new URL(self.registration.scope).pathname.length);
  return pageFiles.includes(path === "" ? "./" : path) || path.startsWith("icons/");
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin || !isPageFile(url)) return;
  event.respondWith(caches.open(cacheName).then((cache) => pageFile(event, cache)));
});
