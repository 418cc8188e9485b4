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

// Emscripten's abort: while loading, the files could not be had or compiled; later the
// game itself stopped.
Module.onAbort = (what) => {
  stopSound();
  Module.loadFailed(runtimeInitialized
    ? `The game stopped with an error (${what}).`
    : `The game could not be loaded: ${what}.`);
};
