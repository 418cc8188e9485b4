// page.js — the page's side of the web host, run inside emscripten's module (--post-js):
// the canvas at the largest whole scale that fits, the picture the host hands over,
// pointer and key input, the sound through WebAudio, the F12 screenshot and the page
// shown when the game has ended. `window.ktTest` exposes counters for the tests only.

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d");
const screenWidth = 512;
const screenHeight = 342;
const soundFrames = 1024; // per audio callback, about 21 ms at 48 kHz

let ended = false;
let audio = null; // the AudioContext, made by the first click or key
let screenshots = 0;
let box = canvas.getBoundingClientRect(); // the canvas' place on the page, set by layout()

const ktTest = {
  draws: 0,           // canvas updates
  drawTimes: [],      // performance.now() of the latest updates
  soundFrames: 0,     // samples rendered
  soundLevel: 0,      // root mean square of the latest sound buffer
  soundPeak: 0,       // the largest soundLevel since a test last set it to 0
  audio: null,        // what the audio context states: sample rate and latencies
  changeCount: () => _kt_change_count(),
};
window.ktTest = ktTest;

// The largest whole multiple of the screen in device pixels, so that each screen pixel
// is a block of whole device pixels; at least 1.
function layout() {
  const ratio = window.devicePixelRatio || 1;
  const scale = _kt_fit_scale(Math.floor(window.innerWidth * ratio),
                              Math.floor(window.innerHeight * ratio));
  canvas.style.width = (screenWidth * scale) / ratio + "px";
  canvas.style.height = (screenHeight * scale) / ratio + "px";
  box = canvas.getBoundingClientRect();
  return scale;
}

function imageAt(pixels) {
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, screenWidth * screenHeight * 4);
  return new ImageData(bytes, screenWidth, screenHeight);
}

// Called by the host once a tick when the picture changed, in rows [top, bottom).
Module.showPicture = (pixels, top, bottom) => {
  if (ended) return;
  context.putImageData(imageAt(pixels), 0, 0, 0, top, screenWidth, bottom - top);
  ktTest.draws++;
  ktTest.drawTimes.push(performance.now());
  if (ktTest.drawTimes.length > 10000) ktTest.drawTimes.splice(0, 5000);
};

// A screen point, not clipped: the mouse may be anywhere on the page. The canvas' place
// is read once per layout, not for each of the mouse's many moves.
function screenPoint(event) {
  return [Math.floor(((event.clientX - box.left) * screenWidth) / box.width),
          Math.floor(((event.clientY - box.top) * screenHeight) / box.height)];
}

function pointer(kind, event) {
  if (!ended) _kt_pointer(kind, ...screenPoint(event));
}

// Browsers let a page sound only after a gesture; the notice screen asks for a click.
function startSound() {
  if (audio || ended) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  audio = new Context();
  const node = audio.createScriptProcessor(soundFrames, 0, 1);
  node.onaudioprocess = (event) => {
    if (ended) return;
    const out = event.outputBuffer.getChannelData(0);
    const samples = _kt_render(out.length, audio.sampleRate) >> 2;
    out.set(HEAPF32.subarray(samples, samples + out.length));
    let sum = 0;
    for (let i = 0; i < out.length; i++) sum += out[i] * out[i];
    ktTest.soundFrames += out.length;
    ktTest.soundLevel = Math.sqrt(sum / out.length);
    ktTest.soundPeak = Math.max(ktTest.soundPeak, ktTest.soundLevel);
  };
  node.connect(audio.destination);
  audio.resume();
  ktTest.audio = { sampleRate: audio.sampleRate, baseLatency: audio.baseLatency,
                   outputLatency: audio.outputLatency };
}

// The frame buffer without the cursor, at the scale shown, by the browser's encoder.
function saveScreenshot() {
  const scale = layout();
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

function keyDown(event) {
  if (ended || event.ctrlKey || event.metaKey || event.altKey) return; // the browser's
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
    canvas.focus();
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
  canvas.addEventListener("keydown", keyDown);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  window.addEventListener("resize", layout);
  document.getElementById("again").addEventListener("click", () => location.reload());
}

// The host's files in local storage, in base64 (the storage holds text). The length of
// a file, -1 when there is none, -2 when the storage is refused or the text is not ours;
// a write to storage that is refused or full answers false, as a failed file does.
Module.storageLength = (key) => {
  try {
    const text = localStorage.getItem(key);
    return text === null ? -1 : atob(text).length;
  } catch {
    return -2;
  }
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
  if (audio) audio.close();
  canvas.style.display = "none";
  document.getElementById("ended").style.display = "block";
  document.getElementById("again").focus();
};

Module.onRuntimeInitialized = () => {
  layout();
  listen();
  canvas.focus();
};
