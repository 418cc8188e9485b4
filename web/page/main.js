// main.js — the page's side of the web host, run inside emscripten's module (--post-js,
// the first of the page's modules): the picture the host hands over, pointer and
// key input, the F12 screenshot and the page shown when the game has ended. Its topics of
// their own are in the modules after it: the layout, the control strip, text entry, the sound, the
// page's clock while hidden, loading, storage kept aside, gamepads and offline use.
// `window.ktTest` exposes counters for the tests only.

const canvas = document.getElementById("screen");
const screenWidth = 512;
const screenHeight = 342;

// The game's picture, one canvas pixel per game pixel; the layout scales it onto the
// screen's canvas.
const picture = document.createElement("canvas");
picture.width = screenWidth;
picture.height = screenHeight;
const context = picture.getContext("2d");

let ended = false;
let screenshots = 0;

const ktTest = {
  draws: 0,           // canvas updates
  drawTimes: [],      // performance.now() of the latest updates
  soundFrames: 0,     // samples rendered
  soundLevel: 0,      // root mean square of the latest sound buffer
  soundPeak: 0,       // the largest soundLevel since a test last set it to 0
  audio: null,        // what the audio context states: sample rate and latencies
  picture,            // the game's picture as last handed over
  sleeps: 0,          // the game's waits begun (each one wake-up of the page)
  changeCount: () => _kt_change_count(),
  clock: () => Module.pageClock(), // the game's clock, in milliseconds
  audioState: () => (audio ? audio.state : "none"),
  cursor: () => { const at = _kt_cursor(); return [at % 1024, Math.floor(at / 1024)]; },
};
window.ktTest = ktTest;

function imageAt(pixels) {
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, screenWidth * screenHeight * 4);
  return new ImageData(bytes, screenWidth, screenHeight);
}

// Called by the host once a tick when the picture changed, in rows [top, bottom).
Module.showPicture = (pixels, top, bottom) => {
  if (ended) return;
  context.putImageData(imageAt(pixels), 0, 0, 0, top, screenWidth, bottom - top);
  showRows(top, bottom);
  pageStarted();
  ktTest.draws++;
  ktTest.drawTimes.push(performance.now());
  if (ktTest.drawTimes.length > 10000) ktTest.drawTimes.splice(0, 5000);
};

// A screen point, not clipped: the mouse may be anywhere on the page. The canvas' place
// is read once per layout, not for each of the mouse's many moves.
function screenPoint(event) {
  const box = view.box;
  return [Math.floor(((event.clientX - box.left) * screenWidth) / box.width),
          Math.floor(((event.clientY - box.top) * screenHeight) / box.height)];
}

function pointer(kind, event) {
  if (!ended) _kt_pointer(kind, ...screenPoint(event));
}

// The frame buffer without the cursor, at the scale shown (at least the game's own
// size), by the browser's encoder.
function saveScreenshot() {
  const scale = Math.max(1, Math.floor(view.scale));
  const picture = document.createElement("canvas");
  picture.width = screenWidth * scale;
  picture.height = screenHeight * scale;
  const pen = picture.getContext("2d");
  pen.imageSmoothingEnabled = false;
  const plain = document.createElement("canvas");
  plain.width = screenWidth;
  plain.height = screenHeight;
  plain.getContext("2d").putImageData(imageAt(_kt_screen()), 0, 0);
  pen.drawImage(plain, 0, 0, picture.width, picture.height);
  screenshots++;
  const name = "screenshot-" + String(screenshots).padStart(3, "0") + ".png";
  picture.toBlob((blob) => {
    if (!blob) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, "image/png");
}

// A key the browser keeps for itself: its shortcuts (Ctrl, Cmd), and Alt with a key
// that types nothing (Alt+Left goes back). Alt or AltGr with a character is text (the
// @ and € of many layouts, the Mac's Option characters), which the game takes.
function browserKey(event) {
  if (event.metaKey) return true;
  const typesText = [...event.key].length === 1;
  if (event.getModifierState && event.getModifierState("AltGraph")) return !typesText;
  if (event.ctrlKey) return true;
  return event.altKey && !typesText;
}

// Keys are the game's wherever the focus is on the page (a click on the margin moves it
// to the body), except in the page's own text field, which hands them over itself.
function keyDown(event) {
  if (ended || event.isComposing || browserKey(event) || event.target === typing) return;
  startSound();
  if (event.key === "F12") {
    event.preventDefault();
    if (!event.repeat) saveScreenshot();
    return;
  }
  // Repeats count as presses, like the classic keyboard's auto-key.
  if (gameKey(event.key, event.code)) event.preventDefault();
}

// Not ccall: while the game sleeps, ccall waits for it to wake and answers a promise.
function gameKey(key, code) {
  const text = (s) => {
    const size = s.length * 4 + 1;
    const at = _malloc(size);
    stringToUTF8(s, at, size);
    return at;
  };
  const keyText = text(key);
  const codeText = text(code);
  const taken = _kt_key(keyText, codeText);
  _free(keyText);
  _free(codeText);
  return taken !== 0;
}

function listen() {
  canvas.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    if (document.activeElement !== typing) canvas.focus();
    canvas.setPointerCapture(event.pointerId);
    startSound();
    // A tap moves the cross-hair to the finger first, then clicks there.
    if (event.pointerType === "touch") {
      _kt_pointer_inside(1);
      pointer(0, event);
    }
    pointer(1, event);
  });
  window.addEventListener("pointermove", (event) => pointer(0, event));
  window.addEventListener("pointerup", (event) => pointer(2, event));
  window.addEventListener("pointercancel", (event) => pointer(2, event));
  // A finger leaves the picture after every tap: the cross-hair stays where it tapped.
  canvas.addEventListener("pointerenter", (event) => {
    if (event.pointerType !== "touch") _kt_pointer_inside(1);
  });
  canvas.addEventListener("pointerleave", (event) => {
    if (event.pointerType !== "touch") _kt_pointer_inside(0);
  });
  window.addEventListener("keydown", keyDown);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  document.getElementById("again").addEventListener("click", () => location.reload());
}

// The host's files in local storage, in base64 (the storage holds text). The length of
// a file, -1 when there is none, -2 when the storage is refused or the text is not ours
// (kept aside by storage.js);
// a write to storage that is refused or full answers false, as a failed file does.
Module.storageLength = (key) => {
  let text = null;
  try {
    text = localStorage.getItem(key);
  } catch {
    return -2;
  }
  if (text === null) return -1;
  let length = 0;
  try {
    length = atob(text).length;
  } catch {
    return damagedFile(key, text);
  }
  return looksDamaged(key, length) ? damagedFile(key, text) : length;
};

Module.storageRead = (key, into, length) => {
  const bytes = atob(localStorage.getItem(key));
  for (let i = 0; i < length; i++) HEAPU8[into + i] = bytes.charCodeAt(i);
};

Module.storageWrite = (key, from, length) => {
  try {
    localStorage.setItem(key, btoa(String.fromCharCode(...HEAPU8.subarray(from, from + length))));
    return 1;
  } catch {
    return 0;
  }
};

// One tab at a time writes the game's files: the host takes the page's lock (Web Locks,
// shared by every tab of the origin), reads the file again, merges its write with what
// another tab wrote and writes it, then lets the lock go. A browser without Web Locks
// (or a page not served securely) writes without it, still reading again first.
let releaseStorage = null;
Module.storageLock = () => {
  if (!navigator.locks) return Promise.resolve();
  return new Promise((granted) => {
    navigator.locks.request("Kiv Tesmarok/storage", () => new Promise((release) => {
      releaseStorage = release;
      granted();
    }));
  });
};

Module.storageUnlock = () => {
  if (releaseStorage) releaseStorage();
  releaseStorage = null;
};

// Called by the host's quit(), just before the program ends.
Module.gameEnded = () => {
  ended = true;
  stopSound();
  document.getElementById("stage").hidden = true;
  endControls();
  document.getElementById("ended").hidden = false;
  document.getElementById("again").focus();
};

Module.onRuntimeInitialized = () => {
  startLayout();
  listen();
  startLifecycle();
  startGamepads();
  canvas.focus();
};
