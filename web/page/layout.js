// layout.js — where the picture goes: the stage (what the control strip leaves of the
// window) measured in device pixels, the largest whole number of device pixels per game
// pixel that fits, and the canvas' backing store equal to its device pixels, so that each
// game pixel is an even block of whole device pixels at any ratio and zoom. Where even one
// device pixel per game pixel does not fit, the largest fraction that fits, smoothed by
// the browser's own scaling (so that no line of one pixel is lost). A change of ratio
// alone (zoom, another screen) is seen by the resolution media query.

const stage = document.getElementById("stage");
const screenContext = canvas.getContext("2d");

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

// The picture at the stage's size, centred on whole device pixels.
function layout() {
  if (!stageDevice) return;
  const ratio = window.devicePixelRatio || 1;
  const fit = Math.min(stageDevice.width / screenWidth, stageDevice.height / screenHeight);
  view.scale = fit >= 1 ? Math.floor(fit) : fit;
  const width = Math.max(1, Math.floor(screenWidth * view.scale));
  const height = Math.max(1, Math.floor(screenHeight * view.scale));
  const left = Math.floor((stageDevice.width - width) / 2);
  const top = Math.floor((stageDevice.height - height) / 2);
  canvas.style.left = left / ratio + "px";
  canvas.style.top = top / ratio + "px";
  canvas.style.width = width / ratio + "px";
  canvas.style.height = height / ratio + "px";
  canvas.width = width;
  canvas.height = height;
  view.box = canvas.getBoundingClientRect();
  showRows(0, screenHeight);
}

// Game rows [top, bottom) from the picture onto the canvas, at the layout's scale.
function showRows(top, bottom) {
  const whole = view.scale >= 1;
  screenContext.imageSmoothingEnabled = !whole;
  if (!whole) {
    screenContext.drawImage(picture, 0, 0, canvas.width, canvas.height);
    return;
  }
  const k = view.scale;
  screenContext.drawImage(picture, 0, top, screenWidth, bottom - top,
                          0, top * k, screenWidth * k, (bottom - top) * k);
}

// The stage in device pixels, now and at every change of its size. A change of the ratio
// alone is not always reported as a change of size: observing anew measures it afresh.
const stageObserver = new ResizeObserver((entries) => {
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
