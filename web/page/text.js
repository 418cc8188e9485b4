// text.js — text for the game from every keyboard and input method: a text field in the
// control strip (it brings up a phone's on-screen keyboard, and takes an input method's
// composed text, AltGr and Option characters, and what is pasted) hands each character to
// the game as a typed key and stays empty; Return, Backspace and the other named keys
// pass through as keys. Text pasted anywhere else on the page reaches the game the same way.
// Text is the game's only while its text entry (the name entry) is open: typed at any
// other time it would act as the game's command keys ("Queen" would quit), so it goes
// nowhere.

const typing = document.createElement("input");

// Each character of a text, as the key that types it (line breaks and other control
// characters are no name's); characters the game has no byte for are dropped by the
// game's key table, as on the desktop.
function typeText(text) {
  if (!runtimeInitialized || ended || _kt_text_entry() === 0) return;
  for (const character of text) if (character >= " ") gameKey(character, "");
}

// The named keys (Return, Backspace, Escape, arrows...) while the field has the focus;
// characters come by beforeinput, which sees what the keyboard and its layout typed.
function typingKeyDown(event) {
  if (event.isComposing || event.keyCode === 229 || browserKey(event)) return;
  if ([...event.key].length === 1) return;
  if (event.key === "F12" || event.key === "Tab") return; // the page's and the browser's
  startSound();
  if (gameKey(event.key, event.code)) event.preventDefault();
}

// What the field would take goes to the game instead; a composition (an input method's,
// an on-screen keyboard's word) is handed over when it is done.
function typingBeforeInput(event) {
  if (event.inputType === "insertCompositionText") return;
  event.preventDefault();
  startSound();
  if (event.inputType === "deleteContentBackward") gameKey("Backspace", "");
  else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph")
    gameKey("Enter", "");
  else if (event.data) typeText(event.data);
  else if (event.dataTransfer) typeText(event.dataTransfer.getData("text/plain"));
}

function startTyping(group) {
  Object.assign(typing, { id: "typing", type: "text", placeholder: "Type here",
                          autocomplete: "off", autocapitalize: "off", spellcheck: false,
                          enterKeyHint: "done", title: "Type a name for the game" });
  typing.setAttribute("aria-label", "Text for the game");
  typing.addEventListener("keydown", typingKeyDown);
  typing.addEventListener("beforeinput", typingBeforeInput);
  typing.addEventListener("compositionend", (event) => {
    typeText(event.data);
    typing.value = "";
  });
  group.append(typing);
  window.addEventListener("paste", (event) => {
    if (event.target === typing) return;
    const text = event.clipboardData && event.clipboardData.getData("text/plain");
    if (!text) return;
    event.preventDefault();
    typeText(text);
  });
}
