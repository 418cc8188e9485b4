// start.js — the last of the page's scripts: what the page does as soon as every module
// and the recordings' replay.js are in place, before the game has loaded. The control
// strip is made now, with the recording group last, so that the picture's first layout
// is its last.
startControls();
Module.ktRecording.addControls();
