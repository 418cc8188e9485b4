// bench.mjs — the page's performance in headless Chromium, each figure with a same-run
// reference, as one JSON object on standard output (bench/report.py makes table rows):
//
//   node web/tools/bench.mjs            # after ./kt web; about 80 s
//
// - updates: canvas updates per second and the 99th percentile of the gaps between two
//   updates over 30 s of the first wave with the mouse aiming across the sky, then 10 s
//   with a still mouse, against the browser's own frame rate there;
// - cpu: the whole browser's CPU (every process, from /proc) over 10 s on the notice
//   screen and over 10 s of the wave, against the same browser on a blank page;
// - first picture: from the start of the page's load to its first canvas update, against
//   the arrival of index.html;
// - sizes: index.wasm and index.js, plain and gzipped, against the 1 MB budget;
// - sound: the audio context's rate and the latencies it states.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { clickAt, noticePoint, onePlayerButton, openGame, pagePoint, root, startBrowser,
         waitForScreen, whiteIn } from "../tests/support.mjs";

const ticksPerSecond = 100; // USER_HZ of /proc/*/stat

// utime + stime of every descendant of a process (not of the process itself), in seconds.
function treeCpuSeconds(pid) {
  const parents = new Map();
  const cpu = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch {
      // the process ended meanwhile
    }
  }
  const inTree = (p) => {
    for (let at = p; at > 1; at = parents.get(at) ?? 0) if (at === pid) return true;
    return false;
  };
  let total = 0;
  for (const [p, seconds] of cpu) if (p !== pid && inTree(p)) total += seconds;
  return total;
}

// The browser's CPU as a share of one core while `work` runs, or for `seconds`.
async function cpuShare(pid, { seconds, work }) {
  const cpu0 = treeCpuSeconds(pid);
  const t0 = performance.now();
  await (work ?? new Promise((done) => setTimeout(done, seconds * 1000)));
  const wall = (performance.now() - t0) / 1000;
  return (treeCpuSeconds(pid) - cpu0) / wall;
}

// Canvas updates per second and the gaps between them over `seconds` of the page's time
// (read from the page's own update times, so that measuring adds no work to the page).
async function updateRate(page, seconds) {
  const start = await page.evaluate(() => performance.now());
  await new Promise((done) => setTimeout(done, seconds * 1000));
  return page.evaluate((from) => {
    const elapsed = (performance.now() - from) / 1000;
    const times = ktTest.drawTimes.filter((t) => t >= from);
    const gaps = times.slice(1).map((t, i) => t - times[i]).sort((x, y) => x - y);
    return { perSecond: times.length / elapsed, gap99: gaps[Math.floor(gaps.length * 0.99)],
             gapMax: gaps[gaps.length - 1], updates: times.length, seconds: elapsed };
  }, start);
}

function sizes() {
  const site = join(root, "build", "web");
  const result = {};
  for (const name of ["index.wasm", "index.js", "index.html"]) {
    const bytes = readFileSync(join(site, name));
    result[name] = { bytes: statSync(join(site, name)).size, gzip: gzipSync(bytes, { level: 9 }).length };
  }
  return result;
}

const session = await startBrowser();
const pid = process.pid; // the browser is our child
const figures = { sizes: sizes() };

// The reference: the same browser with one blank page.
const blank = await session.browser.newPage();
await blank.goto("about:blank");
await new Promise((done) => setTimeout(done, 5000)); // the browser's own start-up work
figures.cpuBlank = await cpuShare(pid, { seconds: 10 });
await blank.close();

const { page } = await openGame(session);
figures.firstPicture = await page.evaluate(() => ({
  firstPicture: ktTest.drawTimes[0],
  htmlArrived: performance.getEntriesByType("navigation")[0].responseEnd,
}));
await new Promise((done) => setTimeout(done, 3000)); // the page's own start-up work
figures.cpuNotice = await cpuShare(pid, { seconds: 10 });

await clickAt(page, ...noticePoint);
await clickAt(page, ...onePlayerButton);
const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };
await waitForScreen(page, "the wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
await page.mouse.move(2, 2);
const still = updateRate(page, 10);
figures.cpuWaveStill = await cpuShare(pid, { work: still });
figures.updatesStill = await still;

// A player aims all the time: the mouse sweeps the sky at 125 moves a second (a common
// mouse's report rate), sent inside the page so that the driver's round trips do not
// set the pace.
await page.mouse.move(...Object.values(await pagePoint(page, 256, 150)));
await page.evaluate(() => {
  const box = document.getElementById("screen").getBoundingClientRect();
  let step = 0;
  window.benchAiming = setInterval(() => {
    const h = 40 + ((step++ * 3) % 430);
    window.dispatchEvent(new PointerEvent("pointermove", {
      clientX: box.left + (h * box.width) / 512, clientY: box.top + (150 * box.height) / 342,
      pointerType: "mouse" }));
  }, 8);
});
const aimed = updateRate(page, 30);
figures.cpuWave = await cpuShare(pid, { work: aimed });
figures.updates = await aimed;
await page.evaluate(() => clearInterval(window.benchAiming));
figures.audio = await page.evaluate(() => ktTest.audio);
await session.close();
console.log(JSON.stringify(figures));
