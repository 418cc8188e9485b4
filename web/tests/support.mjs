// support.mjs — what the page's tests share: the built page served on 127.0.0.1, the
// system's Chromium driven by playwright-core (it never downloads a browser), the
// canvas read back as the game's one-bit screen, and the golden screens of the
// headless run to compare it with.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

import { chromium } from "playwright-core";

import { serve } from "../tools/serve.mjs";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const width = 512;
export const height = 342;

export function chromiumPath() {
  if (process.env.KT_CHROMIUM) return process.env.KT_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {
      // not this name
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium)");
}

// How the system's Chromium is started, with `args`, more of its switches.
function launchOptions(args) {
  return {
    executablePath: chromiumPath(),
    // Containers often have a small /dev/shm: Chromium then keeps its shared memory in /tmp.
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--disable-dev-shm-usage", ...args],
  };
}

const sitePath = () => process.env.KT_WEB_DIR || join(root, "build", "web");

// A browser and the page's server, for the tests of one file; `args` are more of the
// browser's switches (a screen's real pixel ratio, a window's size).
export async function startBrowser({ args = [] } = {}) {
  const site = await serve(sitePath());
  const browser = await chromium.launch(launchOptions(args));
  return {
    url: site.url,
    browser,
    async close() {
      await browser.close();
      site.server.close();
    },
  };
}

// A browser with a profile of its own on disk, as a person's is (a test's usual browser
// keeps nothing, as in a private window, where no page installs), with the page's server.
export async function startProfileBrowser() {
  const site = await serve(sitePath());
  const profile = mkdtempSync(join(tmpdir(), "kt-profile-"));
  const context = await chromium.launchPersistentContext(profile, launchOptions([]));
  return {
    url: site.url,
    context,
    async close() {
      await context.close();
      site.server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A fresh page (its own storage) on the game, with every console error and page error
// it reports collected in `errors`. `storage` is put into local storage before the
// page's own script runs, and so is the script `before`.
export async function openGame(session, { touch = false, storage = {}, before } = {}) {
  const context = await session.browser.newContext({
    viewport: { width: 1100, height: 760 }, hasTouch: touch, isMobile: touch,
    acceptDownloads: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(e.message));
  await page.addInitScript((items) => {
    if (sessionStorage.getItem("seeded")) return; // only before the first load
    sessionStorage.setItem("seeded", "1");
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  // `before` is a function, or [function, its argument].
  if (before) await page.addInitScript(...[before].flat());
  await page.goto(session.url);
  await page.waitForFunction(() => window.ktTest && window.ktTest.draws > 0);
  return { page, context, errors };
}

// The picture the page shows, as one-bit pixels, row after row: 1 = black, 0 = white.
export async function screenBits(page) {
  const text = await page.evaluate(() => {
    const data = ktTest.picture.getContext("2d").getImageData(0, 0, 512, 342).data;
    let bits = "";
    for (let i = 0; i < data.length; i += 4) bits += data[i] < 128 ? "1" : "0";
    return bits;
  });
  return Uint8Array.from(text, (c) => (c === "1" ? 1 : 0));
}

// A golden PNG of the headless run as one-bit pixels.
export function goldenBits(name) {
  return pngBits(join(root, "tests", "golden", name));
}

// A PNG of the headless program (8-bit grey, unfiltered) as one-bit pixels.
export function pngBits(path) {
  const png = readFileSync(path);
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const bits = new Uint8Array(width * height);
  for (let v = 0; v < height; v++)
    for (let h = 0; h < width; h++) bits[v * width + h] = raw[v * (width + 1) + 1 + h] < 128 ? 1 : 0;
  return bits;
}

// The pixels that differ between two screens within rows [top, bottom).
export function differences(a, b, top = 0, bottom = height) {
  let n = 0;
  for (let i = top * width; i < bottom * width; i++) if (a[i] !== b[i]) n++;
  return n;
}

// White pixels in a rectangle of a screen.
export function whiteIn(bits, { left, top, right, bottom }) {
  let n = 0;
  for (let v = top; v < bottom; v++) for (let h = left; h < right; h++) n += bits[v * width + h] === 0 ? 1 : 0;
  return n;
}

// Polls the screen until `test(bits)` holds; fails with `what` after the deadline.
export async function waitForScreen(page, what, test, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const bits = await screenBits(page);
    if (test(bits)) return bits;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
  }
}

// The page position of a screen point's centre (on the canvas at `box`, when known).
export async function pagePoint(page, h, v, box) {
  box ??= await page.locator("#screen").boundingBox();
  return { x: box.x + ((h + 0.5) * box.width) / width, y: box.y + ((v + 0.5) * box.height) / height };
}

export async function clickAt(page, h, v) {
  const { x, y } = await pagePoint(page, h, v);
  await page.mouse.click(x, y);
}

// Moves the mouse off the picture, so that the drawn cursor leaves the canvas.
export async function mouseAway(page) {
  await page.mouse.move(2, 2);
}

// Waits for `count` of the browser's frames: a stretch of the page's own time.
export async function frames(page, count) {
  await page.evaluate((n) => new Promise((done) => {
    let left = n;
    const next = () => (--left <= 0 ? done() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), count);
}

export const noticePoint = [256, 150];
export const onePlayerButton = [196, 329];
