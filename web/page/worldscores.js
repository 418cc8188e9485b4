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
// run is sent) and answers with the ranks, which the note under the canvas shows.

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
    if (answer && answer.detail) return `The world table refused the run: ${answer.detail}.`;
    return `The world table is busy (${status}); try again in a moment.`;
  }

  async function send(recording, box) {
    box.textContent = "Sending the run to the world table…";
    try {
      const r = await fetch("api/replays", {
        method: "POST",
        headers: { "Content-Type": "application/octet-stream" },
        body: recording,
      });
      box.textContent = told(r.status, await r.json().catch(() => null));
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
    button.addEventListener("click", () => send(recording(), box));
    const link = document.createElement("a");
    link.href = "scores";
    link.textContent = "world high scores";
    link.style.cssText = "color: #ccc; margin-left: 1em";
    box.append(button, link);
  }

  return { offer, fromScoreServer };
})();
window.ktWorldScores = ktWorldScores;
