// losses.test.mjs — nothing of the player's is lost by the page: a stored score table
// that the game's own reader refuses is offered for download and a fresh start, text
// typed outside the name entry types nothing into the game, and a file dropped on the
// page is checked, and a game in play left only once the player says so.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { clickAt, frames, noticePoint, onePlayerButton, openGame, root, startBrowser,
         waitForScreen, whiteIn } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };
const recording = [...readFileSync(join(root, "tests", "replays", "setup-level3.ktreplay"))];

// A score table of ten entries with these scores, named "A".."J", and `extra` bytes after.
function table(scores, extra = 0) {
  const file = Buffer.alloc(260 + extra);
  scores.forEach((score, k) => {
    file.writeInt32BE(score, 26 * k);
    file.write(String.fromCharCode(65 + k), 26 * k + 4, "latin1");
  });
  return file.toString("base64");
}

async function wave(page) {
  await clickAt(page, ...noticePoint);
  await clickAt(page, ...onePlayerButton);
  await waitForScreen(page, "the wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
}

// Drops a file of these bytes on the page, as a person drags one from a folder.
const drop = (page, name, bytes) => page.evaluate(([n, b]) => {
  const files = new DataTransfer();
  files.items.add(new File([Uint8Array.from(b)], n));
  window.dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
}, [name, bytes]);

describe("nothing of the player's is lost", { concurrency: true }, () => {
  test("a stored table the game refuses is offered for download and a fresh start", async () => {
    const good = [50000, 40000, 30000, 20000, 10000, 0, 0, 0, 0, 0];
    const cases = [
      { name: "ascending scores", text: table([...good].reverse()) },
      { name: "a score of 5", text: table([50000, 5, 0, 0, 0, 0, 0, 0, 0, 0]) },
      { name: "300 bytes", text: table(good, 40) },
    ];
    for (const c of cases) {
      const { page, errors, context } = await openGame(session, { storage: { "Kiv Tesmarok/KTscores": c.text } });
      await clickAt(page, ...noticePoint);
      await page.locator("#damaged").waitFor({ state: "visible", timeout: 10000 });
      await page.locator("#damaged-fresh").click();
      await page.locator("#damaged").waitFor({ state: "hidden" });
      const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes("(damaged")));
      assert.equal(kept.length, 1, c.name);
      assert.deepEqual(errors, [], c.name);
      await context.close();
    }
  });

  test("text typed outside the name entry does not reach the game", async () => {
    const { page, errors } = await openGame(session);
    await wave(page);
    await page.locator("#typing").click();
    await page.keyboard.type("Queen"); // q would quit, e end the game
    await frames(page, 30);
    assert.equal(await page.locator("#ended").isVisible(), false, "the game quit");
    assert.equal(await page.evaluate(() => Module._kt_in_game()), 1, "the game was ended");
    assert.deepEqual(errors, []);
  });

  test("a dropped file is checked first, and a game in play is left only when the player says so",
       async () => {
    const { page, errors } = await openGame(session);
    await wave(page);
    const url = page.url();
    await drop(page, "holiday.jpg", [0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4]);
    await page.waitForFunction(() => /holiday\.jpg cannot be watched/.test(
      (document.getElementById("replay-line") || {}).textContent || ""));
    assert.equal(await page.evaluate(() => Module._kt_in_game()), 1, "the game goes on");

    await drop(page, "game.ktreplay", recording);
    await page.locator("#leave").waitFor({ state: "visible" });
    await page.click("#leave-stay");
    await page.locator("#leave").waitFor({ state: "hidden" });
    assert.equal(await page.evaluate(() => Module._kt_in_game()), 1, "the game goes on");
    assert.equal(page.url(), url);

    await drop(page, "game.ktreplay", recording);
    await page.click("#leave-watch");
    await page.waitForFunction(() => window.Module && Module.ktPlayback && window.ktTest && ktTest.draws > 0);
    assert.deepEqual(errors, []);
  });
});
