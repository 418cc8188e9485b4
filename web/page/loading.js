// loading.js — the words while the game loads and when it cannot start: the shell shows
// "Loading" from the first byte and says what went wrong when the game's script or its
// WebAssembly cannot be had (a missing file, a network that fails, no WebAssembly); once
// the game has shown its first picture the words go.

let started = false;

function pageStarted() {
  if (started) return;
  started = true;
  document.getElementById("loading").hidden = true;
}

// What emscripten's abort says, without its advice to the game's builders.
function abortReason(what) {
  return String(what).replace(/^RuntimeError: /, "").replace(/^Aborted\(([^]*)\)[^]*$/, "$1")
    .replace(/\s*Build with -s ASSERTIONS=1 for more info\.?/, "").replace(/\.$/, "");
}

// Emscripten's abort: while loading, the files could not be had or compiled; later the
// game itself stopped.
Module.onAbort = (what) => {
  stopSound();
  const reason = abortReason(what);
  Module.loadFailed(runtimeInitialized
    ? `The game stopped with an error (${reason}).`
    : /fetch|wasm|WebAssembly|404/i.test(reason)
      ? `The game's files could not be loaded (${reason}).`
      : `The game could not be loaded (${reason}).`);
};
