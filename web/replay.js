// replay.js — the page's recordings: every game is recorded (WebMain.cpp hands over the
// header and each block) into local storage, where the last five runs are kept like the
// desktop's Replays/, and a link below the picture downloads the last game's recording.
// If the storage refuses it, the recording stops, said once in the link's place.
// A recording is watched (WebReplay.cpp) when the page is opened with ?replay=URL (same
// origin; &from=SECONDS runs the part before at full speed), or dropped on the page or
// chosen with the second link: the page then loads again and plays it. Esc ends it.
Module.ktRecording = (() => {
  const prefix = "Kiv Tesmarok/Replays/";
  const kept = 5;
  let key = null;
  let parts = [];
  let stopped = false;
  let link = null;
  const pending = "Kiv Tesmarok/watch";

  // "2026-12-24-221530.ktreplay" for a run that started then, local time.
  function nameFor(date) {
    const two = (n) => String(n).padStart(2, "0");
    return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
           `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}.ktreplay`;
  }
  function runs() {
    const keys = [];
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith(prefix)) keys.push(k);
    }
    return keys.sort(); // the names sort by date
  }
  function bytes() {
    const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) { all.set(p, at); at += p.length; }
    return all;
  }
  function base64(all) {
    let text = "";
    for (let at = 0; at < all.length; at += 8192)
      text += String.fromCharCode(...all.subarray(at, at + 8192));
    return btoa(text);
  }
  function save() {
    if (stopped) return;
    try {
      localStorage.setItem(key, base64(bytes()));
    } catch {
      stopped = true;
      if (link) link.textContent = "Recording stopped: the browser's storage is full";
    }
  }
  function download() {
    const last = runs().pop();
    if (!last) return;
    const text = atob(localStorage.getItem(last));
    const data = Uint8Array.from(text, (c) => c.charCodeAt(0));
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
    a.download = last.slice(prefix.length);
    a.click();
    URL.revokeObjectURL(a.href);
  }
  // A small link out of the page's flow, so that the picture and its scaling stay as
  // they are.
  function control(id, text, right, act) {
    const a = document.createElement("a");
    a.id = id;
    a.href = "#";
    a.textContent = text;
    Object.assign(a.style, { position: "fixed", right, bottom: "6px", font: "12px sans-serif",
                             color: "#888" });
    a.addEventListener("click", (event) => { event.preventDefault(); act(); });
    document.body.appendChild(a);
    return a;
  }
  function addControls() {
    link = control("recording", "Download the last game's recording", "8px", download);
    const chooser = document.createElement("input");
    chooser.type = "file";
    chooser.accept = ".ktreplay";
    chooser.style.display = "none";
    chooser.addEventListener("change", () => chooser.files[0] && watch(chooser.files[0]));
    document.body.appendChild(chooser);
    control("watch", "Watch a recording…", "240px", () => chooser.click());
    addEventListener("dragover", (event) => event.preventDefault());
    addEventListener("drop", (event) => {
      event.preventDefault();
      if (event.dataTransfer.files[0]) watch(event.dataTransfer.files[0]);
    });
  }
  // The page loads again with the recording waiting in its session storage.
  function watch(file) {
    file.arrayBuffer().then((buffer) => {
      sessionStorage.setItem(pending, base64(new Uint8Array(buffer)));
      location.assign(location.pathname);
    });
  }
  if (document.body) addControls(); else addEventListener("DOMContentLoaded", addControls);

  return {
    // The run's first bytes: its name is its start, and the oldest runs make room.
    start(header, size) {
      parts = [HEAPU8.slice(header, header + size)];
      try {
        const stem = prefix + nameFor(new Date()).replace(/\.ktreplay$/, "");
        key = `${stem}.ktreplay`;
        for (let n = 2; localStorage.getItem(key) !== null; n++) key = `${stem}-${n}.ktreplay`;
        const old = runs();
        for (const k of old.slice(0, Math.max(0, old.length - (kept - 1)))) localStorage.removeItem(k);
      } catch {
        stopped = true; // a storage that refuses to be read is never written over
        return;
      }
      save();
    },
    append(block, size) {
      parts.push(HEAPU8.slice(block, block + size));
      save();
    },
    runs,
    pending,
  };
})();

// The recording to watch, fetched before the game starts (it decides the game's host).
(() => {
  const params = new URLSearchParams(location.search);
  let waiting = null;
  try {
    waiting = sessionStorage.getItem(Module.ktRecording.pending);
    if (waiting !== null) sessionStorage.removeItem(Module.ktRecording.pending);
  } catch {
    // a storage that refuses: nothing waits there
  }
  if (!params.has("replay") && waiting === null) return;
  const line = document.createElement("div");
  line.id = "replay-line";
  Object.assign(line.style, { position: "fixed", left: "8px", bottom: "6px", font: "12px monospace",
                              color: "#888" });
  const says = (text) => {
    console.log(text);
    Module.ktPlayback.endedAt = performance.now(); // for ./kt bench: the replay's speed
    Module.ktPlayback.lines.push(text);
    line.textContent = text;
    if (!line.parentNode) document.body.appendChild(line);
  };
  Module.ktPlayback = { bytes: new Uint8Array(0), from: Number(params.get("from")) || 0, lines: [], says };
  addRunDependency("kt-playback");
  let bytes;
  if (waiting !== null) {
    bytes = Promise.resolve(Uint8Array.from(atob(waiting), (c) => c.charCodeAt(0)));
  } else {
    const url = new URL(params.get("replay"), location.href);
    bytes = url.origin !== location.origin
      ? Promise.reject(new Error("only a recording of this page's own site can be watched"))
      : fetch(url).then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${url}: ${r.status}`))))
                  .then((b) => new Uint8Array(b));
  }
  bytes.then((b) => { Module.ktPlayback.bytes = b; Module.ktPlayback.startedAt = performance.now(); })
       .catch((e) => says(`kiv-tesmarok: ${e.message}`))
       .finally(() => removeRunDependency("kt-playback"));
})();
