// screens.test.mjs — the page shows the game's screens as the headless run draws them:
// the notice, the title after a click (with its tune), the instructions pixel for pixel,
// and a score file put into storage in the high-score table.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { clickAt, differences, goldenBits, height, mouseAway, noticePoint, openGame,
         startBrowser, waitForScreen, whiteIn } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const sameAs = (golden) => (bits) => differences(bits, golden) === 0;
const tableArea = { left: 0, top: 80, right: 512, bottom: 230 };

// Each test waits on the attract cycle in a page of its own: they run side by side.
describe("the screens in the page", { concurrency: true }, () => {
  test("the notice, the title with its tune, then the instructions as the headless run draws them",
       async () => {
    const { page, errors } = await openGame(session);
    await page.title().then((title) => assert.equal(title, "Kiv Tesmarok"));
    await waitForScreen(page, "the notice screen", sameAs(goldenBits("1-shareware.png")), 10);
    await clickAt(page, ...noticePoint);
    await mouseAway(page); // the drawn cursor leaves the picture
    await waitForScreen(page, "the title", sameAs(goldenBits("2-welcome.png")), 10);
    // A second of sound rendered, and not silent.
    await page.waitForFunction(() => ktTest.audio && ktTest.soundPeak > 0.01 &&
                                     ktTest.soundFrames > ktTest.audio.sampleRate,
                               null, { timeout: 10000 });
    const instructions = goldenBits("5-instructions.png");
    await waitForScreen(page, "the instructions", sameAs(instructions), 40);
    assert.deepEqual(errors, []);
  });

  test("a score file put into storage before the load shows in the high-score table", async () => {
    // One entry: 54,321 points for "BROWSER" (26-byte records: big-endian score, name).
    const file = new Uint8Array(260);
    new DataView(file.buffer).setUint32(0, 54321);
    file.set(new TextEncoder().encode("BROWSER"), 4);
    const storage = { "Kiv Tesmarok/KTscores": Buffer.from(file).toString("base64") };
    const { page, errors } = await openGame(session, { storage });
    await clickAt(page, ...noticePoint);
    await mouseAway(page);
    const empty = goldenBits("6-high-scores.png");
    assert.equal(whiteIn(empty, tableArea), 0);
    // The heading and the field as in the headless run, the entry in the table, and its
    // score as the high score above (where the empty table shows 0).
    const shown = await waitForScreen(page, "the high-score screen",
                                      (bits) => differences(bits, empty, 62, 80) === 0 &&
                                                differences(bits, empty, 230, height) === 0 &&
                                                whiteIn(bits, tableArea) > 0, 60);
    assert.ok(whiteIn(shown, tableArea) > 100);
    assert.ok(differences(shown, empty, 44, 62) > 0);
    assert.deepEqual(errors, []);
  });

  // Another tab saves a score between this tab's look at the storage (no score file yet)
  // and its making of the file: under the page's lock this tab reads it again and keeps
  // the other's score.
  test("a score another tab saved meanwhile stays when this tab makes the score file",
       async () => {
    const key = "Kiv Tesmarok/KTscores";
    const file = new Uint8Array(260);
    new DataView(file.buffer).setUint32(0, 11975);
    file.set(new TextEncoder().encode("Bert"), 4);
    const bert = Buffer.from(file).toString("base64");
    const otherTab = ([key, bert]) => {
      const getItem = Storage.prototype.getItem;
      window.unwatchedRead = (k) => getItem.call(localStorage, k); // the test's own reads
      let reads = 0;
      Storage.prototype.getItem = function (k) {
        if (k === key && ++reads === 2) this.setItem(key, bert); // the other tab, just now
        return getItem.call(this, k);
      };
    };
    const { page, errors } = await openGame(session, { before: [otherTab, [key, bert]] });
    await clickAt(page, ...noticePoint);
    await page.waitForFunction((k) => window.unwatchedRead(k) !== null, key);
    const stored = Buffer.from(await page.evaluate((k) => window.unwatchedRead(k), key), "base64");
    assert.equal(stored.readInt32BE(0), 11975);
    assert.equal(stored.toString("latin1", 4, 9), "Bert\0");
    assert.deepEqual(errors, []);
  });

  test("storage that refuses writes or reads brings up the file alert, as a failed file does",
       async () => {
    const alert = goldenBits("d4-alert.png");
    const buttons = { top: 150, bottom: 190 }; // Cancel and Retry
    const cases = [
      { name: "writes refused (full)", refuse: "setItem", error: "QuotaExceededError" },
      { name: "reads refused", refuse: "getItem", error: "SecurityError" },
    ];
    for (const c of cases) {
      const before = ({ refuse, error }) => {
        window.storageWrites = 0;
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (...args) {
          window.storageWrites++;
          return setItem.apply(this, args);
        };
        Storage.prototype[refuse] = () => { throw new DOMException("refused", error); };
      };
      const { page, errors } = await openGame(session, { before: [before, c] });
      await clickAt(page, ...noticePoint);
      await mouseAway(page);
      await waitForScreen(page, `the file alert (${c.name})`,
                          (bits) => differences(bits, alert, buttons.top, buttons.bottom) === 0, 10);
      // A file that is there but cannot be read is never written over.
      if (c.refuse === "getItem") assert.equal(await page.evaluate(() => window.storageWrites), 0);
      assert.deepEqual(errors, [], c.name);
    }
  });
});
