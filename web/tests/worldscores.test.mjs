// worldscores.test.mjs — the page's offer to send a run to the world table: made by the
// page's own recorder on a page that the score server serves, and the server's answer
// shown; not made, and nothing asked, on a page served anywhere else. The run sent is a
// kept recording, as the page's recorder would hand it over. The world table's watch link
// starts the recording where its game begins.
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

// A recording sent straight to the score server, entered under `name`: its entries, once
// the server has verified it (the 202 answer's Location asked until the answer is final).
async function entered(bytes, name) {
  let answer = await fetch(new URL(`api/replays?name=${encodeURIComponent(name)}`, scoreUrl),
                           { method: "POST", body: Uint8Array.from(bytes) });
  const deadline = Date.now() + 45000;
  while (answer.status === 202 && Date.now() < deadline) {
    await new Promise((done) => { setTimeout(done, 1000 * Number(answer.headers.get("Retry-After"))); });
    answer = await fetch(new URL(answer.headers.get("Location"), scoreUrl));
  }
  assert.ok([200, 201].includes(answer.status), `the server entered the recording (${answer.status})`);
  return (await answer.json()).entries;
}

test("the world table's watch link starts the recording where its game begins", { timeout: 90000 }, async () => {
  const bytes = [...readFileSync(join(root, "tests", "replays", "setup-level3.ktreplay"))];
  const entries = await entered(bytes, "Watcher");
  const from = entries[0].from;
  assert.ok(from >= 5, `the game begins seconds into its recording (from=${from})`);
  const context = await session.browser.newContext({ viewport: { width: 1100, height: 760 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(new URL("scores", scoreUrl).href);
  const link = page.locator(`a[href*="${entries[0].replay}"]`).first();
  assert.equal(await link.getAttribute("href"), `/?replay=/api/replays/${entries[0].replay}&from=${from}`);
  await link.click();
  await page.waitForFunction(() => window.ktTest && window.ktTest.draws > 0 && window.Module.ktPlayback,
                             null, { timeout: 30000 });
  // The part before the game ran at full speed: the first picture already shows its
  // second `from`, so Esc at once stops the recording there, not at its beginning.
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => Module.ktPlayback.lines.length > 0, null, { timeout: 20000 });
  const [line] = await page.evaluate(() => Module.ktPlayback.lines);
  assert.match(line, /^replay: seconds=[0-9.]+ .* status=stopped$/);
  const seconds = Number(line.match(/seconds=([0-9.]+)/)[1]);
  assert.ok(seconds >= from, `stopped at ${seconds}, not before the game's start at ${from}`);
  assert.deepEqual(errors, []);
  await context.close();
});
