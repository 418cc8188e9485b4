// names.test.mjs — a high score won in the page: a game played for real from the highest
// starting level until it has 10,000 points, ended with "e", the name typed into the
// name entry; the score file in storage holds it and the high-score table after a reload
// shows it as it showed it before.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { accessibilityViolations, clickAt, differences, goldenBits, mouseAway, noticePoint, onePlayerButton,
         openGame, startBrowser, waitForScreen, whiteIn, width } from "./support.mjs";
import { player, playForTenThousand } from "./player.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const setupButton = [56, 329];
const levelFour = [280, 130]; // player 1's fourth radio
const playButton = [355, 180];
const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };
const tableArea = { left: 0, top: 80, right: 512, bottom: 230 };
const tableRows = [62, 230]; // the heading and the ten entries
const dialogText = { left: 100, top: 75, right: 420, bottom: 125 }; // "Congratulations player 1 …"
const name = "Web Champion";

// The pixels that differ between two screens within a rectangle.
function differencesIn(a, b, { left, top, right, bottom }) {
  let n = 0;
  for (let v = top; v < bottom; v++) for (let h = left; h < right; h++) n += a[v * width + h] !== b[v * width + h] ? 1 : 0;
  return n;
}

const scoreFile = (page) => page.evaluate(() => localStorage.getItem("Kiv Tesmarok/KTscores"));
const isHighScores = (bits) => differences(bits, goldenBits("6-high-scores.png"), 62, 80) === 0 &&
                               whiteIn(bits, tableArea) > 0;

test("a name entered after a game of 10,000 points is still there after a reload",
     { timeout: 180000 }, async () => {
  const { page, errors } = await openGame(session, { before: player() });
  await clickAt(page, ...noticePoint);
  await clickAt(page, ...setupButton);
  await waitForScreen(page, "the setup dialog",
                      (bits) => differences(bits, goldenBits("d1-setup.png"), 75, 195) === 0, 20);
  await clickAt(page, ...levelFour);
  await clickAt(page, ...playButton);
  await waitForScreen(page, "the first wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
  await playForTenThousand(page, 7, 120);
  await page.keyboard.press("e");

  const dialog = goldenBits("d3-name.png");
  await mouseAway(page);
  await waitForScreen(page, "the name entry", (bits) => differencesIn(bits, dialog, dialogText) === 0, 10);
  assert.deepEqual(await accessibilityViolations(page), [], "the accessibility audit in the name entry");
  await page.keyboard.type(name);
  await page.keyboard.press("Enter");
  const shown = await waitForScreen(page, "the high scores with the name", isHighScores, 10);

  // The file's first record: the score (at least 10,000) and the name typed.
  const file = Buffer.from(await scoreFile(page), "base64");
  assert.equal(file.length, 260);
  assert.ok(file.readInt32BE(0) >= 10000, `score ${file.readInt32BE(0)}`);
  assert.equal(file.toString("latin1", 4, 4 + name.length + 1), name + "\0");

  // After a reload the table comes from storage: a game ended at once shows it again,
  // drawn as it was drawn from the game's own memory.
  await page.reload();
  await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
  await clickAt(page, ...noticePoint);
  await clickAt(page, ...onePlayerButton);
  await waitForScreen(page, "a new game", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
  await page.keyboard.press("e");
  await mouseAway(page);
  const again = await waitForScreen(page, "the high scores after the reload", isHighScores, 20);
  assert.equal(differences(again, shown, ...tableRows), 0);
  assert.ok(differences(shown, goldenBits("6-high-scores.png"), 80, 230) > 0);
  assert.deepEqual(errors, []);
});
