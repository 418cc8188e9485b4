// bench-replay.mjs — the page's recordings in headless Chromium, as Markdown rows of
// bench/REPORT.md on standard output (bench/report.py puts them at the table's end), each
// figure with a same-run reference:
//
//   KT_PROGRAM=build/release/app/kiv-tesmarok node web/tools/bench-replay.mjs   # about 45 s
//
// - the recording's cost per tick over 30 s of a wave with a shot every half second:
//   the time in the page's hand-off (packing and storing each block), against the tick;
// - its size per 10 minutes, against the 100 KB budget;
// - the page's replay of tests/replays/ten-minutes.ktreplay at full speed, against the
//   desktop program's headless replay of it in the same run.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { clickAt, noticePoint, onePlayerButton, openGame, root, startBrowser, waitForScreen,
         whiteIn } from "../tests/support.mjs";

const machine = process.env.KT_MACHINE || "this machine";
const program = process.env.KT_PROGRAM || join(root, "build", "release", "app", "kiv-tesmarok");
const tickUs = 1e6 / 60;
const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const rows = [];

const session = await startBrowser();
try {
  // The recording's cost and size.
  const { page } = await openGame(session);
  await page.evaluate(() => {
    window.ktHandOff = { ms: 0, blocks: 0 };
    for (const [object, name] of [[Module.ktRecording, "append"], [Module.ktDeflate, "pack"]]) {
      const f = object[name];
      object[name] = (...args) => {
        const start = performance.now();
        try { return f(...args); } finally { window.ktHandOff.ms += performance.now() - start; window.ktHandOff.blocks += name === "append"; }
      };
    }
  });
  await clickAt(page, ...noticePoint);
  await waitForScreen(page, "the title", (bits) => whiteIn(bits, centreAmmo) === 0, 10);
  await clickAt(page, ...onePlayerButton);
  await waitForScreen(page, "the wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
  const seconds = 30;
  const before = await page.evaluate(() => ({ ...window.ktHandOff, at: performance.now() }));
  for (let i = 0; i < seconds * 2; i++) {
    await clickAt(page, 40 + (i * 97) % 440, 90 + (i * 53) % 140);
    await sleep(500);
  }
  const after = await page.evaluate(() => ({ ...window.ktHandOff, at: performance.now(),
    size: atob(localStorage.getItem(Module.ktRecording.runs().pop())).length }));
  const ticks = ((after.at - before.at) / 1000) * 60;
  const perTickUs = ((after.ms - before.ms) * 1000) / ticks;
  rows.push(`| the page's recording, per tick (a wave, a shot every 0.5 s, ${after.blocks - before.blocks} blocks) | ` +
            `${perTickUs.toFixed(1)} µs | the 60 Hz tick (16.67 ms) | ${(perTickUs / tickUs * 100).toFixed(2)}% of a tick (budget 1%) | ${machine} |`);
  const per10 = (after.size / (after.at / 1000)) * 600;
  rows.push(`| the page's recording, size per 10 minutes (${after.size.toLocaleString("en")} bytes in ${(after.at / 1000).toFixed(0)} s) | ` +
            `${(per10 / 1000).toFixed(1)} KB | the budget (100 KB) | ${(per10 / 1000).toFixed(0)}% of it | ${machine} |`);

  // The page's replay of ten minutes at full speed, and the desktop's.
  const name = "ten-minutes";
  const file = join(root, "tests", "replays", `${name}.ktreplay`);
  const context = await session.browser.newContext();
  await context.route(`**/${name}.ktreplay`, (route) => route.fulfill({ body: readFileSync(file) }));
  const replay = await context.newPage();
  await replay.goto(`${session.url}?replay=${name}.ktreplay&from=100000`);
  await replay.waitForFunction(() => Module.ktPlayback && Module.ktPlayback.endedAt, null, { timeout: 120000 });
  const pageMs = await replay.evaluate(() => Module.ktPlayback.endedAt - Module.ktPlayback.startedAt);
  const start = process.hrtime.bigint();
  execFileSync(program, ["--replay", file, "--snapshot", mkdtempSync(join(tmpdir(), "kt-bench-"))]);
  const desktopMs = Number(process.hrtime.bigint() - start) / 1e6;
  rows.push(`| the page's replay of \`tests/replays/${name}.ktreplay\` (633 s) at full speed | ` +
            `${(pageMs / 1000).toFixed(2)} s | the desktop program's headless replay of it (${(desktopMs / 1000).toFixed(2)} s, process included) | ` +
            `${(pageMs / desktopMs).toFixed(1)}× the desktop's time | ${machine} |`);
} finally {
  await session.close();
}
console.log(rows.join("\n"));
