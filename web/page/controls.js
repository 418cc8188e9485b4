// controls.js — the control strip below or beside the picture, for fingers as much as for the mouse:
// one group per topic, each a row of buttons and fields. The game's own controls (pause,
// sound, volume) send the game's keys, so they act exactly as the keys do; the view's
// group offers fullscreen where the browser has it. More groups are added the same way:
//
//   const group = controlGroup("replay", "Recording", true);
//   controlButton(group, "Download recording", "Download the last game's recording", download);
//
// A control never keeps the focus after use, so the game's keys go on reaching the game.

const controls = document.getElementById("controls");

// A named group of controls (made once, in the order of the first calls); one that
// `outlivesGame` stays when the game has ended, the others go with it.
function controlGroup(name, label, outlivesGame = false) {
  let group = controls.querySelector(`.group[data-group="${name}"]`);
  if (group) return group;
  group = document.createElement("div");
  group.className = "group";
  group.dataset.group = name;
  if (outlivesGame) group.dataset.outlivesGame = "";
  group.setAttribute("role", "group");
  group.setAttribute("aria-label", label);
  controls.append(group);
  return group;
}

// Gives the focus back once a control has been used by pointer or finger; the keyboard's
// own focus (Tab) stays where the player put it.
function letGoOfFocus(element) {
  element.addEventListener("pointerup", () => setTimeout(() => element.blur(), 0));
}

function controlButton(group, text, title, action) {
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = text;
  button.title = title;
  button.addEventListener("click", (event) => {
    startSound();
    action(event);
  });
  letGoOfFocus(button);
  group.append(button);
  return button;
}

// The game's key for a control, as if it were typed.
function pressGameKey(key) {
  if (runtimeInitialized && !ended) gameKey(key, "");
}

// The volume the game last stored (0-7), or the host's default.
function storedVolume() {
  try {
    const text = localStorage.getItem("Kiv Tesmarok/SpeakerVolume");
    const value = text === null ? 5 : Number(atob(text));
    return Number.isInteger(value) && value >= 0 && value <= 7 ? value : 5;
  } catch {
    return 5;
  }
}

function volumeControl(group) {
  const label = document.createElement("label");
  label.textContent = "Volume";
  const slider = document.createElement("input");
  Object.assign(slider, { type: "range", min: 0, max: 7, step: 1, value: storedVolume(), id: "volume" });
  slider.addEventListener("input", () => {
    startSound();
    pressGameKey(String(slider.value));
  });
  // The volume keys change it too: the slider follows what the game stores (WebHost).
  Module.volumeStored = (volume) => { slider.value = volume; };
  letGoOfFocus(slider);
  label.append(slider);
  group.append(label);
}

function fullscreenControl(group) {
  const page = document.documentElement;
  if (!page.requestFullscreen || !document.fullscreenEnabled) return;
  const button = controlButton(group, "Full screen", "Show the game on the whole screen", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else page.requestFullscreen().catch(() => {});
  });
  document.addEventListener("fullscreenchange", () => {
    button.setAttribute("aria-pressed", document.fullscreenElement ? "true" : "false");
  });
}

// The game has ended: only the groups that outlive it stay, and the strip with them.
function endControls() {
  let left = 0;
  for (const group of controls.querySelectorAll(".group")) {
    group.hidden = !("outlivesGame" in group.dataset);
    if (!group.hidden) left++;
  }
  controls.hidden = left === 0;
}

// Finger-sized twins of the game's own buttons (shown on touch screens only, where the
// game's are a few millimetres): each presses its button where the game drew it.
function gameButtonTwins(group) {
  for (const title of ["Setup", "1 Player", "2 Player", "End Game"]) {
    controlButton(group, title, `The game's ${title} button`, () => {
      if (!runtimeInitialized || ended) return;
      const at = withTexts([title], (text) => _kt_button(text));
      if (at < 0) return; // not there, or inactive now
      _kt_pointer(1, at % 1024, Math.floor(at / 1024));
      _kt_pointer(2, at % 1024, Math.floor(at / 1024));
    });
  }
}

function startControls() {
  const game = controlGroup("game", "Game");
  controlButton(game, "Pause", "Pause or go on (space)", () => pressGameKey(" "));
  controlButton(game, "Sound", "Sound on or off (S)", () => pressGameKey("s"));
  volumeControl(game);
  startTyping(controlGroup("text", "Typing"));
  fullscreenControl(controlGroup("view", "View"));
  const twins = controlGroup("buttons", "The game's buttons");
  twins.classList.add("twins");
  gameButtonTwins(twins);
  controls.hidden = false;
}
