// worldscores.js — the page's offer to send a run to the world high-score table, run
// inside emscripten's module after main.js (--post-js). The offer is made only when the
// page comes from a score server (its page carries the header "Server-Timing:
// kt-score-server", and its /api/scores answers as one does), so a page served anywhere
// else offers nothing, sends nothing and asks nothing.
//
//   ktWorldScores.offer(() => recordingSoFar); // by the page's recorder, as a run starts
//
// The button sends the run's recording so far, after a game over or any time later; the
// server replays it, enters each game of the run that is over once (however often the
// run is sent) and answers with the ranks, which the note under the canvas shows. A run
// the server has queued for verification (202) is asked after at the place it names
// until the answer is final. A game that asked for no name (its score entered no top ten)
// goes in under the name the player gives beside the button.

const ktWorldScores = (() => {
  let served = null; // a promise: whether a score server served this page

  function markedByScoreServer() {
    const page = performance.getEntriesByType("navigation")[0];
    return !!page && (page.serverTiming || []).some((t) => t.name === "kt-score-server");
  }

  function fromScoreServer() {
    if (!served && !markedByScoreServer()) served = Promise.resolve(false);
    if (!served)
      served = fetch("api/scores", { cache: "no-store" })
        .then((r) => (r.ok ? r.json() : null))
        .then((answer) => answer !== null && Array.isArray(answer.top))
        .catch(() => false);
    return served;
  }

  function note() {
    let box = document.getElementById("worldscores");
    if (!box) {
      box = document.createElement("div");
      box.id = "worldscores";
      box.setAttribute("role", "status");
      box.style.cssText = "font: 14px sans-serif; color: #ccc; text-align: center; margin: 8px";
      document.body.appendChild(box);
    }
    return box;
  }

  function told(status, answer) {
    if ((status === 200 || status === 201) && answer && answer.entries) {
      return answer.entries
        .map((e) => `Game ${e.game}, player ${e.player}: ${e.score} points, number ${e.rank} in the world`)
        .join(". ");
    }
    if (status === 202) return "The world table is still verifying the run; send it again later for its rank.";
    if (status === 404) return "The world table has forgotten the run; send it again.";
    if (status === 503 || !(answer && answer.detail))
      return `The world table is busy (${status}); try again in a moment.`;
    return `The world table refused the run: ${answer.detail}.`;
  }

  const pollingFor = 60000; // ms the page waits for a queued run's verification
  const wait = (ms) => new Promise((done) => setTimeout(done, ms));

  // A queued run (202) is asked after at its Location every Retry-After seconds until a
  // final answer, or until the page has waited long enough.
  async function finalAnswer(response, box) {
    const deadline = Date.now() + pollingFor;
    let r = response;
    while (r.status === 202) {
      const where = r.headers.get("Location") || ((await r.json().catch(() => null)) || {}).poll;
      const seconds = Math.max(0.2, Number(r.headers.get("Retry-After")) || 1);
      if (!where || Date.now() + seconds * 1000 > deadline) break;
      box.textContent = "The world table is verifying the run…";
      await wait(seconds * 1000);
      r = await fetch(new URL(where, r.url), { cache: "no-store" });
    }
    return told(r.status, await r.json().catch(() => null));
  }

  // The name a game that asked for none enters the world table under, as the player
  // last gave it.
  const nameKey = "Kiv Tesmarok/WorldName";
  function givenName() {
    try {
      return localStorage.getItem(nameKey) || "";
    } catch {
      return "";
    }
  }

  async function send(recording, box, name) {
    box.textContent = "Sending the run to the world table…";
    try {
      localStorage.setItem(nameKey, name);
    } catch {
      // a storage that refuses: the name goes with this run only
    }
    try {
      const r = await fetch(name ? `api/replays?name=${encodeURIComponent(name)}` : "api/replays", {
        method: "POST",
        headers: { "Content-Type": "application/octet-stream" },
        body: recording,
      });
      box.textContent = await finalAnswer(r, box);
    } catch {
      box.textContent = "The world table cannot be reached; try again in a moment.";
    }
  }

  // Offers to send what `recording()` gives (a Uint8Array of the run so far).
  async function offer(recording) {
    if (!(await fromScoreServer())) return;
    const box = note();
    box.replaceChildren();
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Send this run to the world table";
    const label = document.createElement("label");
    label.textContent = "Your name for the world table ";
    const field = document.createElement("input");
    Object.assign(field, { type: "text", id: "world-name", maxLength: 19, value: givenName(), autocomplete: "nickname" });
    label.append(field);
    button.addEventListener("click", () => send(recording(), box, field.value.trim()));
    const link = document.createElement("a");
    link.href = "scores";
    link.textContent = "world high scores";
    link.style.cssText = "color: #ccc; margin-left: 1em";
    box.append(label, button, link);
  }

  return { offer, fromScoreServer };
})();
window.ktWorldScores = ktWorldScores;
