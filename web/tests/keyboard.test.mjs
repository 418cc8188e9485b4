// keyboard.test.mjs — the page for keyboard users: Tab leaves the canvas for the page's
// controls and comes back to it with a focus ring, keys aimed at a focused control act
// on that control and not on the game, and the accessibility audit (axe-core) finds
// nothing on the notice, in a wave and in the recording viewer (the name entry's audit is
// in names.test.mjs, which reaches it).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { accessibilityViolations, clickAt, frames, noticePoint, onePlayerButton, openGame, root,
         startBrowser, waitForScreen, whiteIn } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);

async function wave(page) {
  await clickAt(page, ...noticePoint);
  await clickAt(page, ...onePlayerButton);
  await waitForScreen(page, "the wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
}

// Tabs until the focus is on `name` (a control's id or text); fails after a lap.
async function tabTo(page, name) {
  for (let i = 0; i < 20; i++) {
    if ((await focused(page)) === name) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${name}`);
}

// Whether the game's picture changes over a stretch of frames (a wave that goes on).
async function goesOn(page) {
  const before = await page.evaluate(() => ktTest.changeCount());
  await frames(page, 30);
  return (await page.evaluate(() => ktTest.changeCount())) > before;
}

describe("the page for keyboard users", { concurrency: true }, () => {
  test("Tab leaves the canvas, goes round the controls and back to the canvas, which shows a ring",
       async () => {
    const { page, errors } = await openGame(session);
    assert.equal(await focused(page), "screen");
    await page.keyboard.press("Tab");
    assert.notEqual(await focused(page), "screen", "Tab left the canvas");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "screen");
    const ring = await page.evaluate(() => getComputedStyle(document.getElementById("screen")).outlineStyle);
    assert.notEqual(ring, "none", "the focused canvas shows a focus ring");
    assert.deepEqual(errors, []);
  });

  test("keys aimed at a focused control act on it and not on the game", async () => {
    const { page, errors } = await openGame(session);
    await wave(page);
    // Space on the focused Sound button turns the sound off: the wave goes on, unpaused.
    await tabTo(page, "Sound");
    await page.keyboard.press("Space");
    assert.ok(await goesOn(page), "Space on the Sound button paused the game");
    // The arrows move the focused slider, and the game stores the volume it sends.
    await tabTo(page, "volume");
    const volume = await page.evaluate(() => Number(document.getElementById("volume").value));
    await page.keyboard.press("ArrowLeft");
    await page.waitForFunction((v) => atob(localStorage.getItem("Kiv Tesmarok/SpeakerVolume") || "") === String(v),
                               volume - 1, { timeout: 5000 });
    // Enter on the focused Pause button presses it: the wave stands still.
    await page.keyboard.press("Shift+Tab");
    await tabTo(page, "Pause");
    await page.keyboard.press("Enter");
    await frames(page, 10);
    assert.ok(!(await goesOn(page)), "Enter on the Pause button did not pause the game");
    assert.deepEqual(errors, []);
  });

  test("the accessibility audit finds nothing on the notice, in a wave and in the recording viewer",
       async () => {
    const { page, errors } = await openGame(session);
    assert.deepEqual(await accessibilityViolations(page), [], "the notice");
    await wave(page);
    assert.deepEqual(await accessibilityViolations(page), [], "a wave");
    const context = await session.browser.newContext();
    await context.route("**/setup-level3.ktreplay", (route) =>
      route.fulfill({ body: readFileSync(join(root, "tests", "replays", "setup-level3.ktreplay")) }));
    const viewer = await context.newPage();
    await viewer.goto(`${session.url}?replay=setup-level3.ktreplay`);
    await viewer.waitForFunction(() => window.ktTest && ktTest.draws > 0);
    assert.deepEqual(await accessibilityViolations(viewer), [], "the recording viewer");
    await viewer.keyboard.press("Escape");
    await viewer.locator("#watched").waitFor({ state: "visible" });
    assert.deepEqual(await accessibilityViolations(viewer), [], "the recording viewer's end");
    await context.close();
    assert.deepEqual(errors, []);
  });
});
