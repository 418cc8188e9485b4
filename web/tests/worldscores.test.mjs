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
  await page.fill("#world-name", "Web Player"); // the game of the run asked for no name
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

// A score server that queues the run (202) and answers each poll of its Location with the
// next of `polls`; the page's own files come from the page's server, marked as the score
// server marks its page.
async function queuingServer(context, first, polls) {
  const asked = [];
  await context.route(/\/api\//, (route) => {
    const url = new URL(route.request().url());
    asked.push(`${route.request().method()} ${url.pathname}`);
    if (url.pathname.endsWith("/api/scores")) return route.fulfill({ json: { top: [] } });
    const next = url.pathname.endsWith("/api/replays") ? first : polls.shift();
    return route.fulfill({ status: next.status, json: next.body,
                           headers: next.status === 202 ? { Location: "/api/submissions/5ab", "Retry-After": "1" } : {} });
  });
  await context.route((url) => url.pathname === "/", async (route) => {
    const answer = await route.fetch();
    route.fulfill({ response: answer, headers: { ...answer.headers(), "Server-Timing": "kt-score-server" } });
  });
  return asked;
}

test("a run the score server queues is asked after until its answer is final", { timeout: 60000 }, async () => {
  const queued = { status: 202, body: { status: "queued", poll: "/api/submissions/5ab" } };
  const entered = { status: 201, body: { entries: [{ game: 1, player: 1, score: 3000, rank: 2 }] } };
  const cases = [
    { name: "queued, verifying, entered", first: queued,
      polls: [{ status: 202, body: { status: "verifying" } }, entered],
      says: "Game 1, player 1: 3000 points, number 2 in the world", gets: 2 },
    { name: "queued, then refused", first: queued,
      polls: [{ status: 422, body: { refusal: "diverged", detail: "the replay diverged" } }],
      says: "The world table refused the run: the replay diverged.", gets: 1 },
    { name: "queued, then forgotten", first: queued, polls: [{ status: 404, body: {} }],
      says: "The world table has forgotten the run; send it again.", gets: 1 },
    { name: "busy at once", first: { status: 503, body: { refusal: "busy", detail: "try later" } }, polls: [],
      says: "The world table is busy (503); try again in a moment.", gets: 0 },
  ];
  for (const c of cases) {
    const context = await session.browser.newContext();
    const asked = await queuingServer(context, c.first, [...c.polls]);
    const page = await context.newPage();
    await page.goto(session.url);
    await page.waitForSelector("#worldscores button", { timeout: 30000 });
    await page.click("#worldscores button");
    await page.waitForFunction((text) => document.getElementById("worldscores").textContent === text,
                               c.says, { timeout: 20000 }).catch(() => {});
    assert.equal(await page.textContent("#worldscores"), c.says, c.name);
    assert.equal(asked.filter((a) => a === "GET /api/submissions/5ab").length, c.gets, c.name);
    await context.close();
  }
});

test("a page served elsewhere offers nothing and asks nothing", { timeout: 30000 }, async () => {
  const { page, errors } = await offerOn(session.url);
  assert.equal(await page.evaluate(() => ktWorldScores.fromScoreServer()), false);
  assert.equal(await page.$("#worldscores"), null);
  assert.deepEqual(errors, []);
});
