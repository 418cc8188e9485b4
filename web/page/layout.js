// layout.js — where the picture goes: the stage (what the control strip leaves of the
// window) measured in device pixels, and the largest whole number of device pixels per
// game pixel that fits. The canvas keeps the game's own 512 × 342 pixels and the browser
// scales it by CSS (`image-rendering: pixelated`) onto a box of whole device pixels at a
// whole device pixel, so that each game pixel is an even block at any ratio and zoom,
// and the compositor is handed the game's pixels, not the screen's. Where even one
// device pixel per game pixel does not fit, the largest fraction that fits, smoothed by
// the browser's own scaling (so that no line of one pixel is lost).
//
// The strip goes below the picture, or beside it where that lets a larger whole number
// of device pixels per game pixel fit (a phone on its side, a wide window that is short
// of room below). A change of ratio alone (zoom, another screen) is seen by the
// resolution media query.

const stage = document.getElementById("stage");

// The picture's place: device pixels per game pixel (whole, or a fraction below 1), and
// its box on the page in CSS pixels, read once per layout for the pointer's many moves.
const view = { scale: 1, box: { left: 0, top: 0, width: screenWidth, height: screenHeight } };

let stageDevice = null; // the stage's size in device pixels, as last measured

// Device pixels of an observed element: the exact box where the browser reports one that
// agrees with its CSS size times the ratio (an emulated ratio, as in a browser's device
// mode, reports CSS pixels there), else that product rounded down.
function devicePixels(entry) {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.floor(entry.contentRect.width * ratio);
  const height = Math.floor(entry.contentRect.height * ratio);
  const exact = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  const agrees = exact && Math.abs(exact.inlineSize - width) <= 1 && Math.abs(exact.blockSize - height) <= 1;
  return agrees ? { width: exact.inlineSize, height: exact.blockSize } : { width, height };
}

// Device pixels per game pixel in a room of device pixels.
function scaleIn(room) {
  const fit = Math.min(room.width / screenWidth, room.height / screenHeight);
  return fit >= 1 ? Math.floor(fit) : fit;
}

// The stage's room in device pixels with the strip beside the picture or below it.
function roomWith(beside) {
  document.body.classList.toggle("strip-beside", beside);
  const ratio = window.devicePixelRatio || 1;
  const box = stage.getBoundingClientRect();
  return { width: Math.floor(box.width * ratio), height: Math.floor(box.height * ratio) };
}

// The strip beside the picture when that fits more device pixels per game pixel.
function arrangeStrip() {
  const now = document.body.classList.contains("strip-beside");
  const other = scaleIn(roomWith(!now));
  const kept = scaleIn(roomWith(now));
  const beside = now ? kept >= other : other > kept;
  document.body.classList.toggle("strip-beside", beside);
  return beside !== now;
}

// The picture at the stage's size, centred on whole device pixels.
function layout() {
  if (!stageDevice) return;
  const ratio = window.devicePixelRatio || 1;
  view.scale = scaleIn(stageDevice);
  const width = Math.max(1, Math.floor(screenWidth * view.scale));
  const height = Math.max(1, Math.floor(screenHeight * view.scale));
  const left = Math.floor((stageDevice.width - width) / 2);
  const top = Math.floor((stageDevice.height - height) / 2);
  canvas.style.left = left / ratio + "px";
  canvas.style.top = top / ratio + "px";
  canvas.style.width = width / ratio + "px";
  canvas.style.height = height / ratio + "px";
  canvas.style.imageRendering = view.scale >= 1 ? "pixelated" : "auto";
  view.box = canvas.getBoundingClientRect();
}

// The stage in device pixels, now and at every change of its size; a new arrangement of
// the strip changes the stage's size, which is observed again. A change of the ratio
// alone is not always reported as a change of size: observing anew measures it afresh.
const stageObserver = new ResizeObserver((entries) => {
  if (arrangeStrip()) {
    observeStage();
    return;
  }
  stageDevice = devicePixels(entries[entries.length - 1]);
  layout();
});

function observeStage() {
  stageObserver.disconnect();
  try {
    stageObserver.observe(stage, { box: "device-pixel-content-box" });
  } catch {
    stageObserver.observe(stage); // a browser without device-pixel boxes: CSS pixels times the ratio
  }
}

// A change of the device-pixel ratio: listened for at the new ratio each time.
function watchRatio() {
  const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener("change", () => {
    watchRatio();
    observeStage();
  }, { once: true });
}

function startLayout() {
  observeStage();
  watchRatio();
}
