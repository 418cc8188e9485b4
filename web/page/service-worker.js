// service-worker.js — the game without a network: on install it keeps the page's files
// (the page, the game's script and WebAssembly, the sound worklet, the manifest and the
// icons it names) in a cache; every request of the page's own origin goes to the network
// first, so a new build is seen at once, and the kept copy (refreshed by each answer)
// serves when the network fails.

const cacheName = "kiv-tesmarok";
const pageFiles = ["./", "index.js", "index.wasm", "sound-worklet.js", "manifest.webmanifest"];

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

async function networkFirst(request) {
  const cache = await caches.open(cacheName);
  try {
    const answer = await fetch(request);
    if (answer.ok) await cache.put(request, answer.clone());
    return answer;
  } catch (failure) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw failure;
  }
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(networkFirst(event.request));
});
