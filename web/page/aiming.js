// aiming.js — aiming without a mouse on the page: the arrow keys and a gamepad (the
// Gamepad API: its left stick, its d-pad and its south button) move the cross-hair and
// fire at it through the game's shared aiming (kt_aim_*), which acts only while the game
// shows the cross-hair. The arrow keys still reach the game as keys too (main.js), and
// so does the fire key, F. Gamepads are read once a frame, only while one is connected.

const aimDirections = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };
const fireKey = "f";
const padFire = 0;                         // the standard mapping's south button (A, cross)
const padDirections = { 14: 0, 15: 1, 12: 2, 13: 3 }; // its d-pad
let padFired = false;   // the south button as last read
let padHeld = [false, false, false, false];
let padsPolling = false;

function aimKey(event, down) {
  if (!runtimeInitialized || ended || event.target === typing || event.metaKey || event.ctrlKey) return;
  const direction = aimDirections[event.key];
  if (direction !== undefined) {
    if (!event.repeat) _kt_aim_hold(direction, down ? 1 : 0);
  } else if (down && !event.repeat && event.key.toLowerCase() === fireKey) {
    _kt_aim_fire();
  }
}

function releaseAiming() {
  if (!runtimeInitialized) return;
  for (const direction of Object.values(aimDirections)) _kt_aim_hold(direction, 0);
  _kt_aim_tilt(0, 0);
}

// One look at the first gamepad that is there; asks for the next frame while one is.
function readPads() {
  const pad = Array.from(navigator.getGamepads()).find((p) => p && p.connected);
  if (!pad || ended) {
    padsPolling = false;
    releaseAiming();
    return;
  }
  _kt_aim_tilt(pad.axes[0] || 0, pad.axes[1] || 0);
  // (No destructuring in for-of in the page's modules: emscripten's minifier breaks it.)
  for (const button of Object.keys(padDirections)) {
    const direction = padDirections[button];
    const held = !!(pad.buttons[button] && pad.buttons[button].pressed);
    if (held !== padHeld[direction]) _kt_aim_hold(direction, held ? 1 : 0);
    padHeld[direction] = held;
  }
  const fire = !!(pad.buttons[padFire] && pad.buttons[padFire].pressed);
  if (fire && !padFired) {
    startSound();
    _kt_aim_fire();
  }
  padFired = fire;
  requestAnimationFrame(readPads);
}

function startGamepads() {
  window.addEventListener("keydown", (event) => aimKey(event, true));
  window.addEventListener("keyup", (event) => aimKey(event, false));
  window.addEventListener("blur", releaseAiming);
  if (!navigator.getGamepads) return;
  window.addEventListener("gamepadconnected", () => {
    if (padsPolling) return;
    padsPolling = true;
    requestAnimationFrame(readPads);
  });
}
