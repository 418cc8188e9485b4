// recording.test.mjs — every game in the page is recorded in the desktop's format: a
// wave played for real in the page and ended with "q" leaves its recording in local
// storage (the last five runs kept), the link downloads it, and the desktop program
// replays it with status=ok to the screen the page showed last.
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

test("a game played in the page replays on the desktop to the same end", { timeout: 120000 },
     async () => {
  const old = {};
  for (let n = 1; n <= 5; n++) old[`${prefix}2020-01-0${n}-120000.ktreplay`] = btoa("old");
  const { page, errors } = await openGame(session, { storage: old });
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

  const runs = await page.evaluate((p) => Object.keys(localStorage).filter((k) => k.startsWith(p)).sort(), prefix);
  assert.equal(runs.length, 5, `the last five runs are kept: ${runs}`);
  assert.deepEqual(runs.slice(0, 4), Object.keys(old).slice(1), "the oldest run made room");
  const download = page.waitForEvent("download");
  await page.click("#recording");
  const file = join(mkdtempSync(join(tmpdir(), "kt-page-")), "page.ktreplay");
  await (await download).saveAs(file);
  const stored = await page.evaluate((k) => localStorage.getItem(k), runs[4]);
  assert.deepEqual(readFileSync(file), Buffer.from(stored, "base64"), "the link downloads the last run");

  const out = join(file, "..", "replayed");
  const line = execFileSync(program, ["--replay", file, "--snapshot", out]).toString().trim().split("\n").pop();
  assert.match(line, /^replay: seconds=[0-9.]+ ticks=[0-9]+ score1=[0-9]+ score2=0 wave=1 status=ok$/);
  assert.equal(differences(pngBits(join(out, "replay-end.png")), last), 0,
               "the replay ends on the page's last picture");
  if (process.env.KT_KEEP_PAGE_RECORDING) writeFileSync(process.env.KT_KEEP_PAGE_RECORDING, readFileSync(file));
  assert.deepEqual(errors, []);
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
