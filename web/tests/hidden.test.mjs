// hidden.test.mjs — a page away stops the game where it is: hidden behind another tab (as
// only a browser driven over raw CDP shows: a driver's own tabs always count as visible)
// with the sound running in a wave, and frozen by the browser. While away the page wakes
// nobody and neither its picture nor its clock moves; on return the game goes on from
// the tick it left.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { serve } from "../tools/serve.mjs";
import { startRawBrowser } from "./cdp.mjs";
import { noticePoint, onePlayerButton, root } from "./support.mjs";
import { join } from "node:path";

let site;
let browser;
before(async () => {
  site = await serve(process.env.KT_WEB_DIR || join(root, "build", "web"));
  browser = await startRawBrowser();
});
after(async () => {
  await browser.close();
  site.server.close();
});

// The centre base's ammunition shows in white once a wave is on.
const waveOn = `(() => { const d = ktTest.picture.getContext("2d").getImageData(230, 285, 40, 32).data;
  for (let i = 0; i < d.length; i += 4) if (d[i] >= 128) return true; return false; })()`;
const state = "({ changes: ktTest.changeCount(), sleeps: ktTest.sleeps, clock: ktTest.clock(), " +
              "visible: document.visibilityState })";

// Watches the page for `seconds` (it may not move): answers the states seen.
async function watchAway(game, seconds) {
  const seen = [];
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    seen.push(await game.evaluate(state));
    await new Promise((done) => setTimeout(done, 250));
  }
  return seen;
}

function assertStoodStill(seen, what) {
  const [first] = seen;
  for (const s of seen) {
    assert.equal(s.changes, first.changes, `${what}: the picture changed`);
    assert.equal(s.sleeps, first.sleeps, `${what}: the game woke`);
    assert.equal(s.clock, first.clock, `${what}: the game's clock moved`);
  }
}

test("hidden or frozen in a wave, the game stands still and goes on from where it was",
     { timeout: 90000 }, async () => {
  const game = await browser.tab(site.url);
  await game.waitFor("the first picture", "window.ktTest && ktTest.draws > 0");
  await game.click(...noticePoint);
  await game.waitFor("the sound", "!!ktTest.audio && ktTest.soundFrames > 0");
  await game.click(...onePlayerButton);
  await game.waitFor("the wave", waveOn);

  // Hidden behind another tab: the first wait already begun may end; none after it.
  const other = await browser.send("Target.createTarget", { url: "about:blank" });
  await browser.send("Target.activateTarget", { targetId: other.targetId });
  await game.waitFor("the page hidden", "document.visibilityState === 'hidden' && ktTest.away");
  await game.waitFor("the last wait begun", "new Promise((done) => setTimeout(() => done(true), 100))");
  const hidden = await watchAway(game, 3);
  assertStoodStill(hidden, "hidden");
  assert.equal(await game.evaluate("ktTest.audioState()"), "suspended");

  await browser.send("Target.activateTarget", { targetId: game.targetId });
  await game.waitFor("the page shown", "document.visibilityState === 'visible'");
  const back = hidden[hidden.length - 1];
  await game.waitFor("the wave going on", `ktTest.changeCount() > ${back.changes}`, 5);
  const shown = await game.evaluate(state);
  assert.ok(shown.clock - back.clock < 1000, `the clock jumped ${shown.clock - back.clock} ms on return`);
  await game.waitFor("the sound going on", "ktTest.audioState() === 'running'", 5);

  // Frozen: nothing runs at all; on resuming the game has lost no time to it.
  const before = await game.evaluate(state);
  const frozenAt = Date.now();
  await game.send("Page.setWebLifecycleState", { state: "frozen" });
  await new Promise((done) => setTimeout(done, 3000)); // a span frozen: the page cannot be asked
  await game.send("Page.setWebLifecycleState", { state: "active" });
  const resumed = await game.evaluate(state);
  const wall = Date.now() - frozenAt;
  assert.ok(resumed.clock - before.clock < wall - 2500,
            `frozen ${wall} ms, the game's clock went on ${resumed.clock - before.clock} ms`);
  // The browser counts a page it froze as hidden until it is shown again.
  await browser.send("Target.activateTarget", { targetId: other.targetId });
  await browser.send("Target.activateTarget", { targetId: game.targetId });
  await game.waitFor("the page shown after the freeze", "document.visibilityState === 'visible'");
  await game.waitFor("the wave going on after the freeze", `ktTest.changeCount() > ${resumed.changes}`, 5);
});
