// start.js — the last of the page's modules: what the page does as soon as every module
// is in place, before the game has loaded. The control strip is made now, so that the
// picture's first layout is its last.
startControls();
