// replay.js — the page's recordings: every game is recorded (WebMain.cpp hands over the
// header and each block) into local storage, where the last five runs are kept like the
// desktop's Replays/, and the control strip's recording group downloads the last game's
// recording. If the storage refuses it, the recording stops, said once in the button's
// place. A recording is watched (WebReplay.cpp) when the page is opened with ?replay=URL
// (same origin; &from=SECONDS runs the part before at full speed), or dropped on the page
// or chosen in the group: the page then loads again and plays it. Esc ends it, and its
// closing line shows in the group, which stays when the game has ended. Nothing here
// lies over the picture.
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
  function addControls() {
    const group = controlGroup("replay", "Recording", true);
    link = controlButton(group, "Download recording", "Download the last game's recording", download);
    link.id = "recording";
    const chooser = document.createElement("input");
    chooser.type = "file";
    chooser.accept = ".ktreplay";
    chooser.hidden = true;
    chooser.addEventListener("change", () => chooser.files[0] && watch(chooser.files[0]));
    group.append(chooser);
    controlButton(group, "Watch…", "Watch a recording (or drop one on the page)", () => chooser.click())
      .id = "watch";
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
  return {
    addControls, // with the page's own, by start.js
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
      // A page that a score server served offers to send the run (worldscores.js).
      if (window.ktWorldScores) window.ktWorldScores.offer(bytes);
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
  const line = document.createElement("output");
  line.id = "replay-line";
  const says = (text) => {
    console.log(text);
    Module.ktPlayback.endedAt = performance.now(); // for ./kt bench: the replay's speed
    Module.ktPlayback.lines.push(text);
    line.textContent = text;
    if (!line.parentNode) controlGroup("replay", "Recording", true).append(line);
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
