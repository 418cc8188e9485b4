// replay.js — the page's recordings: every game is recorded (WebMain.cpp hands over the
// header and each block) into local storage, where the last five runs are kept like the
// desktop's Replays/, and a link below the picture downloads the last game's recording.
// If the storage refuses it, the recording stops, said once in the link's place.
Module.ktRecording = (() => {
  const prefix = "Kiv Tesmarok/Replays/";
  const kept = 5;
  let key = null;
  let parts = [];
  let stopped = false;
  let link = null;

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
  function addLink() {
    link = document.createElement("a");
    link.id = "recording";
    link.href = "#";
    link.textContent = "Download the last game's recording";
    // Out of the page's flow, so that the picture and its scaling stay as they are.
    Object.assign(link.style, { position: "fixed", right: "8px", bottom: "6px", font: "12px sans-serif",
                                color: "#888" });
    link.addEventListener("click", (event) => { event.preventDefault(); download(); });
    document.body.appendChild(link);
  }

  return {
    // The run's first bytes: its name is its start, and the oldest runs make room.
    start(header, size) {
      const stem = prefix + nameFor(new Date()).replace(/\.ktreplay$/, "");
      key = `${stem}.ktreplay`;
      for (let n = 2; localStorage.getItem(key) !== null; n++) key = `${stem}-${n}.ktreplay`;
      const old = runs();
      for (const k of old.slice(0, Math.max(0, old.length - (kept - 1)))) localStorage.removeItem(k);
      parts = [HEAPU8.slice(header, header + size)];
      if (document.body) addLink(); else addEventListener("DOMContentLoaded", addLink);
      save();
    },
    append(block, size) {
      parts.push(HEAPU8.slice(block, block + size));
      save();
    },
    runs,
  };
})();
