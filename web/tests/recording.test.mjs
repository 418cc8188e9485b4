// recording.test.mjs — every run in the page is recorded in the desktop's format, block by
// block into IndexedDB: the runs kept are the desktop's (the five newest that played a
// game; loads that play none push none out), a wave played for real and ended with "q"
// is downloaded by the link and replayed by the desktop program with status=ok to the
// screen the page showed last, a full storage is said, and recordings watched in the page
// end as the desktop's replays do.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { clickAt, differences, noticePoint, pngBits, onePlayerButton, openGame, root, startBrowser,
         waitForScreen, whiteIn } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const program = process.env.KT_PROGRAM || join(root, "build", "dev", "app", "kiv-tesmarok");
const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };
const prefix = "Kiv Tesmarok/Replays/";

// The runs the page keeps, oldest first: name, whether it counts, its bytes in base64.
const keptRuns = (page) => page.evaluate(async () => (await Module.ktRecording.stored()).map((r) => (
  { name: r.name, counts: r.counts, base64: btoa(String.fromCharCode(...r.bytes)) })));

test("the page keeps the runs the desktop keeps, and a game played in it replays on the desktop to the same end",
     { timeout: 150000 }, async () => {
  // Five runs from before, kept in local storage: they count, older than any other.
  const old = {};
  for (let n = 1; n <= 5; n++) old[`${prefix}2020-01-0${n}-120000.ktreplay`] = btoa(`old ${n}`);
  const { page, errors } = await openGame(session, { storage: old });
  // Five loads that play no game lose none of them, and leave one run that does not count.
  for (let n = 0; n < 5; n++) {
    await page.reload();
    await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
  }
  let runs = await keptRuns(page);
  assert.deepEqual(runs.filter((r) => r.counts).map((r) => r.name), Object.keys(old).map((k) => k.slice(prefix.length)));
  assert.equal(runs.filter((r) => !r.counts).length, 1, "only the run of this load, which has played nothing");
  assert.equal(await page.evaluate((p) => Object.keys(localStorage).filter((k) => k.startsWith(p)).length, prefix), 0);

  await clickAt(page, ...noticePoint);
  await waitForScreen(page, "the title", (bits) => whiteIn(bits, centreAmmo) === 0, 10);
  assert.equal(await page.evaluate(() => Module._kt_run_counts()), 0, "the title screens do not count");
  await clickAt(page, ...onePlayerButton);
  await waitForScreen(page, "the wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
  for (const [h, v] of [[120, 120], [250, 150], [380, 110]]) await clickAt(page, h, v);
  // The game's rule says when the run counts among the kept ones: its wave went on 5 s.
  await page.waitForFunction(() => Module._kt_run_counts() === 1, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => Module._kt_kept_runs()), 5);
  // The frame buffer as the game quits, where the recording ends.
  await page.evaluate(() => {
    const ended = Module.gameEnded;
    Module.gameEnded = () => {
      const at = Module._kt_screen();
      const rgba = Module.HEAPU8.subarray(at, at + 512 * 342 * 4);
      window.ktEndBits = Array.from({ length: 512 * 342 }, (_, i) => (rgba[i * 4] < 128 ? 1 : 0));
      ended();
    };
  });
  await page.keyboard.press("q");
  await page.waitForSelector("#ended", { state: "visible" });
  const last = Uint8Array.from(await page.evaluate(() => window.ktEndBits));

  runs = await keptRuns(page);
  assert.equal(runs.length, 5, `the five newest runs that count are kept: ${runs.map((r) => r.name)}`);
  assert.deepEqual(runs.slice(0, 4).map((r) => r.name), Object.keys(old).slice(1).map((k) => k.slice(prefix.length)),
                   "the oldest run made room");
  assert.ok(runs.every((r) => r.counts));
  // A load that plays nothing afterwards: Download still gives the game's run.
  await page.reload();
  await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
  const download = page.waitForEvent("download");
  await page.click("#recording");
  const file = join(mkdtempSync(join(tmpdir(), "kt-page-")), "page.ktreplay");
  await (await download).saveAs(file);
  assert.deepEqual(readFileSync(file), Buffer.from(runs[4].base64, "base64"), "the link downloads the last game's run");

  const out = join(file, "..", "replayed");
  const line = execFileSync(program, ["--replay", file, "--snapshot", out]).toString().trim().split("\n").pop();
  assert.match(line, /^replay: seconds=[0-9.]+ ticks=[0-9]+ score1=[0-9]+ score2=0 wave=1 status=ok$/);
  assert.equal(differences(pngBits(join(out, "replay-end.png")), last), 0,
               "the replay ends on the page's last picture");
  if (process.env.KT_KEEP_PAGE_RECORDING) writeFileSync(process.env.KT_KEEP_PAGE_RECORDING, readFileSync(file));
  assert.deepEqual(errors, []);
});

test("the recording is stored block by block, and a storage that is full is said", { timeout: 60000 }, async () => {
  // Every put into the blocks' store, by size; `full` refuses them as a full storage does.
  const watchPuts = (full) => {
    window.blockPuts = [];
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      if (this.name === "blocks") {
        if (full) throw new DOMException("full", "QuotaExceededError");
        window.blockPuts.push(value.length);
      }
      return put.call(this, value, key);
    };
  };
  const { page, errors } = await openGame(session, { before: [watchPuts, false] });
  await clickAt(page, ...noticePoint);
  await page.waitForFunction(() => window.blockPuts.length >= 4, null, { timeout: 20000 });
  const [run] = (await keptRuns(page)).slice(-1);
  const puts = await page.evaluate(() => window.blockPuts);
  const stored = Buffer.from(run.base64, "base64").length;
  // The puts so far add up to the run: each byte was stored once (a save of the run so far
  // would store its start again and again).
  const sums = puts.map((_, i) => puts.slice(0, i + 1).reduce((n, p) => n + p, 0));
  assert.ok(puts.length >= 4 && sums.includes(stored),
            `each save stores one block, not the run so far: ${puts} for ${stored} bytes`);
  await page.context().close();

  const refused = await openGame(session, { before: [watchPuts, true] });
  await refused.page.waitForFunction(() => /storage is full/.test(document.getElementById("recording").textContent),
                                     null, { timeout: 10000 });
  assert.deepEqual(errors, []);
  assert.deepEqual(refused.errors, []);
});

// Opens the page on a kept desktop recording served by the page's own site, and
// resolves with the page's closing line and its screen as the game ended.
async function watchInPage(name, query) {
  const context = await session.browser.newContext({ viewport: { width: 1100, height: 760 } });
  await context.route(`**/${name}.ktreplay`, (route) =>
    route.fulfill({ body: readFileSync(join(root, "tests", "replays", `${name}.ktreplay`)) }));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.addInitScript(() => {
    // The frame buffer as the game ends, before the page hides the picture.
    window.Module = {};
    let ended = () => {};
    Object.defineProperty(window.Module, "gameEnded", {
      set(f) { ended = f; },
      get() {
        return () => {
          const at = Module._kt_screen();
          const rgba = Module.HEAPU8.subarray(at, at + 512 * 342 * 4);
          window.ktEndBits = Array.from({ length: 512 * 342 }, (_, i) => (rgba[i * 4] < 128 ? 1 : 0));
          ended();
        };
      },
    });
  });
  await page.goto(`${session.url}?replay=${name}.ktreplay${query}`);
  await page.waitForFunction(() => window.ktEndBits, null, { timeout: 90000 });
  const lines = await page.evaluate(() => Module.ktPlayback.lines);
  const bits = Uint8Array.from(await page.evaluate(() => window.ktEndBits));
  await context.close();
  return { lines, bits, errors };
}

test("a desktop recording played in the page ends as the desktop's replay does",
     { timeout: 120000 }, async () => {
  for (const name of ["two-players", "aim-and-close"]) {
    const { lines, bits, errors } = await watchInPage(name, "&from=100000"); // at full speed
    const expected = readFileSync(join(root, "tests", "replays", `${name}.expected`), "utf8").trim();
    assert.deepEqual(lines, [expected], name);
    assert.equal(differences(bits, pngBits(join(root, "tests", "replays", `${name}.end.png`))), 0,
                 `${name}: the end picture`);
    assert.deepEqual(errors, [], name);
  }
});

test("Esc ends a recording watched at its own pace; the player's keys reach nobody",
     { timeout: 60000 }, async () => {
  const context = await session.browser.newContext({ viewport: { width: 1100, height: 760 } });
  await context.route("**/quit-in-wave.ktreplay", (route) =>
    route.fulfill({ body: readFileSync(join(root, "tests", "replays", "quit-in-wave.ktreplay")) }));
  const page = await context.newPage();
  await page.goto(`${session.url}?replay=quit-in-wave.ktreplay&from=5`);
  await page.waitForFunction(() => window.ktTest && window.ktTest.draws > 0);
  await page.keyboard.press("q"); // the game's Quit key, which must not reach it
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => Module.ktPlayback.lines.length > 0, null, { timeout: 20000 });
  const [line] = await page.evaluate(() => Module.ktPlayback.lines);
  assert.match(line, /^replay: seconds=([0-9.]+) ticks=[0-9]+ score1=[0-9]+ score2=0 wave=1 status=stopped$/);
  assert.ok(Number(line.match(/seconds=([0-9.]+)/)[1]) >= 5, `stopped after the part before from: ${line}`);
  await context.close();
});
