// sound.test.mjs — the page's sound output sleeps through silence (a running audio
// output costs the browser several points of a core) and wakes by itself for the game's
// next sound, and the volume slider follows a volume key at once.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { clickAt, noticePoint, onePlayerButton, openGame, startBrowser } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const audioIs = (page, state, seconds) =>
  page.waitForFunction((s) => ktTest.audioState() === s, state, { timeout: seconds * 1000 });

describe("the page's sound", { concurrency: true }, () => {
  test("the audio output sleeps after a second of silence and wakes for the next sound unasked",
       { timeout: 120000 }, async () => {
    const { page, errors } = await openGame(session);
    await clickAt(page, ...noticePoint);
    await clickAt(page, ...onePlayerButton); // the last input: the wave's own sounds follow
    await audioIs(page, "running", 10);
    await audioIs(page, "suspended", 30);
    await page.evaluate(() => { ktTest.soundPeak = 0; });
    // The missiles land with no click: their booms wake the output, and are heard.
    await audioIs(page, "running", 60);
    await page.waitForFunction(() => ktTest.soundPeak > 0.001, null, { timeout: 20000 });
    assert.deepEqual(errors, []);
  });

  test("the volume slider follows a volume key at once", async () => {
    const { page, errors } = await openGame(session);
    await clickAt(page, ...noticePoint);
    await clickAt(page, ...onePlayerButton);
    for (const key of ["3", "6", "1"]) {
      await page.keyboard.press(key);
      await page.waitForFunction((k) => document.getElementById("volume").value === k, key, { timeout: 3000 });
    }
    assert.deepEqual(errors, []);
  });
});

