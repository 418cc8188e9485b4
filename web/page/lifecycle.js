// lifecycle.js — the page away (its tab hidden, or frozen by the browser): the game stops
// where it is. The game's clock (Module.pageClock, the host's now()) leaves out the time
// away, so on return the game goes on from the tick it left; the game's wait
// (Module.pageSleep, the host's idle()) sets no timer while away, so a hidden page wakes
// nobody; the sound is suspended. A stall while the page is shown is not time away.

let awaySince = null; // performance.now() when the page went away, or null while shown
let timeAway = 0;     // milliseconds away before that
let frozen = false;
let wakeOnReturn = null; // the game's wait, ended when the page is shown again
let wakeNow = null;      // the game's wait while shown, ended early by the player's input

// Milliseconds, monotonic, standing still while away. (No "??" in the page's modules:
// emscripten's minifier drops its parentheses.)
Module.pageClock = () => (awaySince === null ? performance.now() : awaySince) - timeAway;

// Resolves after `ms`, or at the player's next input (a resting game's wait is long), or,
// while away, once the page is back.
Module.pageSleep = (ms) => new Promise((done) => {
  ktTest.sleeps++;
  if (awaySince !== null) {
    wakeOnReturn = done;
    return;
  }
  const timer = setTimeout(() => { wakeNow = null; done(); }, ms);
  wakeNow = () => { clearTimeout(timer); wakeNow = null; done(); };
});

// The player's input ends the game's wait, so that a resting game answers at once.
function wakeGame() {
  if (wakeNow) wakeNow();
}

function pageAway() {
  const away = document.visibilityState === "hidden" || frozen;
  if (away === (awaySince !== null)) return;
  if (away) {
    awaySince = performance.now();
  } else {
    timeAway += performance.now() - awaySince;
    awaySince = null;
    const wake = wakeOnReturn;
    wakeOnReturn = null;
    if (wake) wake();
  }
  ktTest.away = away;
  pauseSound(away);
}

function startLifecycle() {
  for (const type of ["pointerdown", "pointermove", "pointerup", "keydown", "keyup", "input", "paste",
                      "drop", "wheel"])
    window.addEventListener(type, wakeGame, { capture: true, passive: true });
  document.addEventListener("visibilitychange", pageAway);
  document.addEventListener("freeze", () => { frozen = true; pageAway(); });
  document.addEventListener("resume", () => { frozen = false; pageAway(); });
  pageAway();
}
