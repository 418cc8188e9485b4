// replay.js — the page's recordings: every run is recorded (WebMain.cpp hands over the
// header and each block, about once a second) into the browser's IndexedDB, block by
// block, so that a save costs the same at the twelfth hour as at the first minute. The
// page keeps the runs the desktop keeps in its Replays/: the newest that count (a game's
// wave went on for 5 s; the game's own rule, kt_run_counts, as many as kt_kept_runs
// says); a run that never counted stays only until the next run starts and pushes none
// out. The control strip's recording group downloads the last run that counts. If the
// storage refuses a block (full, or refused), the recording stops, said in the button's
// place. A recording is watched (WebReplay.cpp) when the page is opened with
// ?replay=URL (same origin; &from=SECONDS runs the part before at full speed), or
// dropped on the page or chosen in the group: the page checks the file, asks before it
// leaves a game in play, and loads again to play it. Esc ends it, and its closing line
// shows in the group, which stays when the recording has ended. Nothing here lies over
// the picture.
Module.ktRecording = (() => {
  const database = "Kiv Tesmarok";
  const oldPrefix = "Kiv Tesmarok/Replays/"; // runs kept in local storage before
  const pending = "Kiv Tesmarok/watch";
  let parts = [];          // the run's bytes so far (for the world table's offer)
  let run = null;          // the run's record: { id, name, counts }
  let blocks = 0;          // blocks stored of it
  let stopped = false;
  let link = null;
  let queue = Promise.resolve(); // the storage's work, one step after another

  // "2026-12-24-221530.ktreplay" for a run that started then, local time.
  function nameFor(date) {
    const two = (n) => String(n).padStart(2, "0");
    return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
           `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}.ktreplay`;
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

  // The database: "runs" (by id, in the order they were made) and "blocks" (by [run id,
  // block number]).
  let opened = null;
  function open() {
    if (!opened)
      opened = new Promise((done, fail) => {
        const request = indexedDB.open(database, 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore("runs", { keyPath: "id", autoIncrement: true });
          request.result.createObjectStore("blocks");
        };
        request.onsuccess = () => done(request.result);
        request.onerror = () => fail(request.error);
      });
    return opened;
  }
  // One transaction over both stores; resolves with what `work` answers once it is done.
  async function transaction(mode, work) {
    const db = await open();
    return new Promise((done, fail) => {
      const t = db.transaction(["runs", "blocks"], mode);
      let answer;
      Promise.resolve(work(t.objectStore("runs"), t.objectStore("blocks"))).then((a) => { answer = a; });
      t.oncomplete = () => done(answer);
      t.onabort = () => fail(t.error || new DOMException("aborted", "AbortError"));
      t.onerror = (event) => event.preventDefault(); // the abort says it
    });
  }
  const asked = (request) => new Promise((done) => { request.onsuccess = () => done(request.result); });
  const blocksOf = (id) => IDBKeyRange.bound([id, 0], [id, Infinity]);

  // The next step of the storage's work, after the ones before; a failure stops the
  // recording and is said.
  function then(step) {
    queue = queue.then(() => (stopped ? undefined : step())).catch(refused);
  }
  function refused(error) {
    stopped = true;
    const full = error && error.name === "QuotaExceededError";
    say(full ? "Recording stopped: the browser's storage is full"
             : "Recording stopped: the browser's storage refused it");
  }
  function say(text) {
    if (link) {
      link.textContent = text;
      link.disabled = true;
    }
    ktTest.recordingSaid = text;
  }

  // Runs of local storage (from before the blocks) become runs that count, older than
  // every other.
  async function bringOver() {
    const old = Object.keys(localStorage).filter((k) => k.startsWith(oldPrefix)).sort();
    if (old.length === 0) return;
    const kept = await transaction("readonly", (runs) => asked(runs.getAll()));
    const first = kept.reduce((low, r) => Math.min(low, r.id), 0);
    await transaction("readwrite", (runs, blockStore) => {
      old.forEach((key, i) => {
        const id = first - old.length + i;
        runs.put({ id, name: key.slice(oldPrefix.length), counts: true });
        blockStore.put(Uint8Array.from(atob(localStorage.getItem(key)), (c) => c.charCodeAt(0)), [id, 0]);
      });
    });
    for (const key of old) localStorage.removeItem(key);
  }

  // Runs being recorded now, by this tab or another (each holds a lock while it records).
  async function recordedNow() {
    if (!navigator.locks) return new Set();
    const { held } = await navigator.locks.query();
    return new Set(held.map((l) => l.name));
  }
  const lockName = (id) => `Kiv Tesmarok/recording/${id}`;

  // What the desktop keeps: the newest runs that count, and the run being recorded.
  async function rotate() {
    const busy = await recordedNow();
    await transaction("readwrite", async (runs, blockStore) => {
      const all = (await asked(runs.getAll())).sort((a, b) => a.id - b.id);
      const counting = all.filter((r) => r.counts);
      const gone = all.filter((r) => !r.counts && r.id !== run.id && !busy.has(lockName(r.id)));
      gone.push(...counting.slice(0, Math.max(0, counting.length - _kt_kept_runs())));
      for (const r of gone) {
        runs.delete(r.id);
        blockStore.delete(blocksOf(r.id));
      }
    });
  }

  // The run's first bytes: its name is its start.
  function start(header, size) {
    parts = [HEAPU8.slice(header, header + size)];
    const first = parts[0];
    then(async () => {
      await bringOver();
      const names = new Set((await transaction("readonly", (runs) => asked(runs.getAll()))).map((r) => r.name));
      const stem = nameFor(new Date()).replace(/\.ktreplay$/, "");
      let name = `${stem}.ktreplay`;
      for (let n = 2; names.has(name); n++) name = `${stem}-${n}.ktreplay`;
      run = { name, counts: false };
      run.id = await transaction("readwrite", (runs) => asked(runs.add(run)));
      if (navigator.locks) navigator.locks.request(lockName(run.id), () => new Promise(() => {}));
      await rotate();
    });
    store(first);
    // A page that a score server served offers to send the run (worldscores.js).
    if (window.ktWorldScores) window.ktWorldScores.offer(bytes);
  }

  // One block more: stored on its own, in a transaction of its own.
  function store(block) {
    then(async () => {
      const number = blocks++;
      await transaction("readwrite", (runs, blockStore) => { blockStore.put(block, [run.id, number]); });
    });
    markIfCounts();
  }

  // The run marked once the game says it counts (and the oldest counting runs beyond
  // those kept removed): at each save, and when the page is hidden.
  function markIfCounts() {
    then(async () => {
      if (run.counts || _kt_run_counts() !== 1) return;
      await transaction("readwrite", (runs) => { runs.put(Object.assign({}, run, { counts: true })); });
      run.counts = true;
      await rotate();
    });
  }
  document.addEventListener("visibilitychange", () => {
    if (run && document.visibilityState === "hidden") markIfCounts();
  });

  function append(block, size) {
    const copy = HEAPU8.slice(block, block + size);
    parts.push(copy);
    store(copy);
  }

  // The runs kept, oldest first, each with its bytes (for the download and the tests).
  async function stored() {
    await queue;
    return transaction("readonly", async (runs, blockStore) => {
      const all = (await asked(runs.getAll())).sort((a, b) => a.id - b.id);
      for (const r of all) {
        const pieces = await asked(blockStore.getAll(blocksOf(r.id)));
        const joined = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
        let at = 0;
        for (const p of pieces) { joined.set(p, at); at += p.length; }
        r.bytes = joined;
      }
      return all;
    });
  }

  async function download() {
    const last = (await stored()).filter((r) => r.counts).pop();
    if (!last) {
      link.title = "No game has been recorded yet";
      return;
    }
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([last.bytes], { type: "application/octet-stream" }));
    a.download = last.name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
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
    document.getElementById("leave-stay").addEventListener("click", () => leaveNotice(null));
  }

  // Why the bytes are no recording the game can play, "" when they are one (the game's
  // own reader, kt_recording_problem).
  function problemOf(data) {
    const at = _malloc(Math.max(1, data.length));
    HEAPU8.set(data, at);
    const problem = UTF8ToString(_kt_recording_problem(at, data.length));
    _free(at);
    return problem;
  }

  // The leave notice shown with what "Watch the recording" does, or hidden (null).
  function leaveNotice(go) {
    const notice = document.getElementById("leave");
    notice.hidden = !go;
    document.getElementById("leave-watch").onclick = go;
    if (go) document.getElementById("leave-watch").focus();
    else canvas.focus();
  }

  // The page loads again with the recording waiting in its session storage: a file that
  // is no recording is said and leaves the page as it is, and a game in play is left only
  // once the player says so.
  async function watch(file) {
    if (!runtimeInitialized) return;
    const data = new Uint8Array(await file.arrayBuffer());
    const problem = problemOf(data);
    if (problem) {
      showLine(`${file.name} cannot be watched: ${problem}`);
      return;
    }
    const go = () => {
      try {
        sessionStorage.setItem(pending, base64(data));
      } catch {
        showLine(`${file.name} is too large for this browser's session storage`);
        return;
      }
      location.assign(location.pathname);
    };
    if (!ended && !Module.ktPlayback && _kt_in_game() === 1) leaveNotice(go);
    else go();
  }

  // The recording group's line of words (the closing line, a file that cannot be watched).
  function showLine(text) {
    let line = document.getElementById("replay-line");
    if (!line) {
      line = document.createElement("output");
      line.id = "replay-line";
      controlGroup("replay", "Recording", true).append(line);
    }
    line.textContent = text;
  }

  // The words when the watched recording's program has ended, and what "Watch again" does.
  function endWords() {
    const playback = Module.ktPlayback;
    document.getElementById("watch-again").onclick = () => {
      if (!new URLSearchParams(location.search).has("replay"))
        sessionStorage.setItem(pending, base64(playback.bytes));
      location.reload();
    };
    const last = playback.lines[playback.lines.length - 1] || "";
    if (/^replay: /.test(last)) return "The recording has ended.";
    const why = last.replace(/^kiv-tesmarok: /, "");
    return why.charAt(0).toUpperCase() + why.slice(1) + ".";
  }

  return { addControls, start, append, stored, endWords, showLine, pending };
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
  const says = (text) => {
    console.log(text);
    Module.ktPlayback.endedAt = performance.now(); // for ./kt bench: the replay's speed
    Module.ktPlayback.lines.push(text);
    Module.ktRecording.showLine(text);
  };
  Module.ktPlayback = { bytes: new Uint8Array(0), from: Number(params.get("from")) || 0, lines: [], says };
  addRunDependency("kt-playback");
  let bytes;
  if (waiting !== null) {
    bytes = Promise.resolve(Uint8Array.from(atob(waiting), (c) => c.charCodeAt(0)));
  } else {
    const url = new URL(params.get("replay"), location.href);
    const fetched = (r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${url.pathname} answered ${r.status}`)));
    bytes = url.origin !== location.origin
      ? Promise.reject(new Error("only a recording of this page's own site can be watched"))
      : fetch(url).then(fetched).then((b) => new Uint8Array(b))
                  .catch((e) => Promise.reject(new Error(`the recording could not be fetched (${e.message})`)));
  }
  // A recording that cannot be had is said, and the game (WebReplay.cpp) starts none of
  // the player's in its place.
  bytes.then((b) => { Module.ktPlayback.bytes = b; Module.ktPlayback.startedAt = performance.now(); })
       .catch((e) => says(`kiv-tesmarok: ${e.message}`))
       .finally(() => removeRunDependency("kt-playback"));
})();
