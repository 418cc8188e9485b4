// storage.js — a damaged file in the page's storage is kept aside, never a dead end: the
// game reports it as a file it cannot read (its alert offers Retry), and the page offers
// the damaged text as a download and a fresh start. "Start a fresh table" moves the text
// to a key of its own beside the game's files ("… (damaged <time>)"), so the game's next
// read (Retry) finds no file and makes a fresh table. A refused storage is not damage.

// The score file: bytes that the game's own reader refuses are damage.
const scoreFileKey = "Kiv Tesmarok/KTscores";

let damagedShown = null; // the key whose damage the page is offering to mend

// Whether the bytes of a stored text (as atob gives them) cannot be the game's file of
// that key, as the game's reader judges a score table (kt_score_table_readable).
function looksDamaged(key, bytes) {
  if (key !== scoreFileKey) return false;
  const at = _malloc(Math.max(1, bytes.length));
  for (let i = 0; i < bytes.length; i++) HEAPU8[at + i] = bytes.charCodeAt(i);
  const readable = _kt_score_table_readable(at, bytes.length);
  _free(at);
  return readable === 0;
}

// Called with a stored text that is not a file of the game's; answers what storageLength
// answers for a file that is there but cannot be read.
function damagedFile(key, text) {
  if (damagedShown !== key) {
    damagedShown = key;
    const copy = document.getElementById("damaged-copy");
    URL.revokeObjectURL(copy.href);
    copy.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    document.getElementById("damaged").hidden = false;
  }
  return -2;
}

function keepAside() {
  const key = damagedShown;
  try {
    const text = localStorage.getItem(key);
    if (text !== null) localStorage.setItem(`${key} (damaged ${new Date().toISOString()})`, text);
    localStorage.removeItem(key);
  } catch {
    return; // storage refused: the notice stays, nothing is lost
  }
  damagedShown = null;
  document.getElementById("damaged").hidden = true;
  canvas.focus();
}

document.getElementById("damaged-fresh").addEventListener("click", keepAside);
