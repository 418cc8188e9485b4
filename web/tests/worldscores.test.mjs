// worldscores.test.mjs — the page's offer to send a run to the world table: made by the
// page's own recorder on a page that the score server serves, and the server's answer
// shown; not made, and nothing asked, on a page served anywhere else. The run sent is a kept recording, as the page's recorder would
// hand it over.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { openGame, root, startBrowser } from "./support.mjs";

const program = process.env.KT_SERVER || join(root, "build", "dev", "server", "kiv-tesmarok-server");
const recording = [...readFileSync(join(root, "tests", "replays", "setup-level3.ktreplay"))];

let session;
let scoreServer;
let scoreUrl;
before(async () => {
  session = await startBrowser();
  scoreServer = spawn(program, ["--port", "0", "--data", mkdtempSync(join(tmpdir(), "kt-ws-")),
                                "--web", process.env.KT_WEB_DIR || join(root, "build", "web")],
                      { stdio: ["ignore", "pipe", "inherit"] });
  scoreUrl = await new Promise((resolve, reject) => {
    scoreServer.once("exit", () => reject(new Error("the score server did not start")));
    scoreServer.stdout.once("data", (line) => resolve(/(http:\S+)/.exec(line.toString())[1]));
  });
});
after(async () => {
  await session.close();
  scoreServer.kill();
});

async function offerOn(url) {
  const game = await openGame({ ...session, url });
  await game.page.evaluate((bytes) => ktWorldScores.offer(() => new Uint8Array(bytes)), recording);
  return game;
}

test("the score server's page offers to send the run and shows its rank", { timeout: 60000 }, async () => {
  const { page, errors } = await offerOn(scoreUrl);
  await page.click("#worldscores button");
  await page.waitForFunction(() => /in the world|refused|busy/.test(
    document.getElementById("worldscores").textContent), null, { timeout: 45000 });
  assert.equal(await page.textContent("#worldscores"),
               "Game 1, player 1: 3000 points, number 1 in the world");
  assert.deepEqual(errors, []);
});

test("the score server's page makes the offer itself once its run is recorded", { timeout: 60000 }, async () => {
  const { page, errors } = await openGame({ ...session, url: scoreUrl });
  await page.waitForSelector("#worldscores button", { timeout: 45000 });
  assert.equal(await page.textContent("#worldscores button"), "Send this run to the world table");
  assert.deepEqual(errors, []);
});

test("a page served elsewhere offers nothing and asks nothing", { timeout: 30000 }, async () => {
  const { page, errors } = await offerOn(session.url);
  assert.equal(await page.evaluate(() => ktWorldScores.fromScoreServer()), false);
  assert.equal(await page.$("#worldscores"), null);
  assert.deepEqual(errors, []);
});
