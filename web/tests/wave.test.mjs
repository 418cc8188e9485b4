// wave.test.mjs — playing in the page: "1 Player" starts a wave, a click or a tap fires,
// the arrow keys and F or a gamepad aim and fire, space pauses, the sound keys change the
// sound and its stored volume, q ends the game with the page's message and "Play again"
// starts it afresh; which keys the page keeps from the browser, and the F12 screenshot.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { clickAt, differences, frames, goldenBits, mouseAway, noticePoint, onePlayerButton,
         openGame, pagePoint, screenBits, startBrowser, waitForScreen, whiteIn } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };
const aim = [250, 150];
const centreTrail = { left: 246, top: 175, right: 255, bottom: 270 }; // base to aim

// Leaves the notice and starts a one-player game by pressing with `press`; resolves
// once the wave shows its ammunition under the bases.
async function startWave(page, press) {
  await press(...noticePoint);
  await waitForScreen(page, "the title", (bits) => whiteIn(bits, centreAmmo) === 0, 10);
  await press(...onePlayerButton);
  await waitForScreen(page, "the ammunition under the bases",
                      (bits) => whiteIn(bits, centreAmmo) > 0, 20);
}

async function fire(page, press) {
  await press(...aim);
  await waitForScreen(page, "an interceptor's trail", (bits) => whiteIn(bits, centreTrail) > 0, 5);
}

const storedVolume = (page) =>
  page.evaluate(() => atob(localStorage.getItem("Kiv Tesmarok/SpeakerVolume") || ""));
const volumeBecomes = (page, digit) =>
  page.waitForFunction((d) => localStorage.getItem("Kiv Tesmarok/SpeakerVolume") === btoa(d),
                       digit);

// Once the sound rendered before the key has played out, a shot and its boom are silent.
async function silentShot(page, press, message) {
  await frames(page, 10);
  await page.evaluate(() => { ktTest.soundPeak = 0; });
  await press(200, 140);
  await frames(page, 90);
  assert.equal(await page.evaluate(() => ktTest.soundPeak), 0, message);
}

describe("a game in the page", { concurrency: true }, () => {
  test("a wave: firing, pausing, the sound keys and quitting", async () => {
    const { page, errors } = await openGame(session);
    const press = (h, v) => clickAt(page, h, v);
    await startWave(page, press);
    await fire(page, press);

    await page.keyboard.press("Space");
    await frames(page, 10);
    const paused = await page.evaluate(() => ktTest.changeCount());
    await frames(page, 40);
    assert.equal(await page.evaluate(() => ktTest.changeCount()), paused, "the picture stops");
    await page.keyboard.press("Space");
    await page.waitForFunction((c) => ktTest.changeCount() > c, paused);

    for (const digit of ["3", "7"]) {
      await page.keyboard.press(digit);
      await volumeBecomes(page, digit);
    }
    await page.keyboard.press("s"); // sound off: a shot's boom is not heard
    await silentShot(page, press, "silent after s");
    await page.keyboard.press("s"); // on again, at the stored volume
    await press(300, 140);
    await page.waitForFunction(() => ktTest.soundPeak > 0.01);
    await page.keyboard.press("0");
    await volumeBecomes(page, "0");
    await silentShot(page, press, "silent at volume 0");

    await page.keyboard.press("q");
    await page.locator("#ended").waitFor({ state: "visible" });
    assert.match(await page.locator("#ended").innerText(), /game is over/);
    assert.equal(await page.locator("#screen").isVisible(), false);
    // The button reloads the page: wait for the new page, and keep the pointer off its
    // canvas, where the browser may report it after the new layout and the arrow is drawn.
    await Promise.all([page.waitForEvent("load"), page.locator("#again").click()]);
    await mouseAway(page);
    await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
    await waitForScreen(page, "the notice again", (bits) =>
      differences(bits, goldenBits("1-shareware.png")) === 0, 10);
    // Quitting gives the speaker back the volume it had before the game.
    assert.equal(await storedVolume(page), "5");
    assert.deepEqual(errors, []);
  });

  // A stored volume no key sets (99 would play 14 times louder than 7) is taken as the
  // default: the game gives that back to the speaker when it quits.
  test("a stored volume outside 0-7 is the default", async () => {
    const storage = { "Kiv Tesmarok/SpeakerVolume": btoa("99") };
    const { page, errors } = await openGame(session, { storage });
    await startWave(page, (h, v) => clickAt(page, h, v));
    await page.keyboard.press("q");
    await page.locator("#ended").waitFor({ state: "visible" });
    assert.equal(await storedVolume(page), "5");
    assert.deepEqual(errors, []);
  });

  test("the game's keys are kept from the browser, its own shortcuts are not; F12 saves a PNG",
       async () => {
    const { page, errors } = await openGame(session);
    const notice = goldenBits("1-shareware.png");
    const cases = [
      { key: "x", code: "KeyX", kept: true },
      { key: "é", code: "Digit2", kept: true },     // Mac OS Roman 0x8E
      { key: "Enter", code: "NumpadEnter", kept: true },
      { key: "ArrowUp", code: "ArrowUp", kept: true },
      { key: "中", code: "KeyA", kept: false },      // not in Mac OS Roman
      { key: "F5", code: "F5", kept: false },
      { key: "r", code: "KeyR", ctrlKey: true, kept: false },
      { key: "l", code: "KeyL", metaKey: true, kept: false },
    ];
    for (const c of cases) {
      const prevented = await page.evaluate(({ kept, ...init }) => {
        const event = new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true });
        document.getElementById("screen").dispatchEvent(event);
        // A key pressed is let go again (a held arrow would go on aiming).
        document.getElementById("screen").dispatchEvent(new KeyboardEvent("keyup", { ...init, bubbles: true }));
        return event.defaultPrevented;
      }, c);
      assert.equal(prevented, c.kept, `${c.key} ${c.code}`);
    }
    // The arrow is drawn on the canvas where the pointer is when F12 is pressed.
    const { x, y } = await pagePoint(page, 300, 200);
    await page.mouse.move(x, y);
    await waitForScreen(page, "the arrow on the canvas", (bits) => differences(bits, notice) > 0, 5);
    const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("F12")]);
    assert.equal(download.suggestedFilename(), "screenshot-001.png");
    const png = readFileSync(await download.path());
    assert.equal(png.toString("latin1", 1, 4), "PNG");
    // The picture at the scale shown: twice the screen in this 1100 x 760 window.
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1024, 684]);
    // Taking the screenshot leaves the canvas' own record of what it shows alone: once
    // the pointer leaves the picture, no trace of the arrow stays behind.
    await mouseAway(page);
    await waitForScreen(page, "the notice without the arrow", (bits) => differences(bits, notice) === 0, 5);
    assert.deepEqual(errors, []);
  });

  test("aiming without a mouse: the arrow keys and F, then a gamepad's stick and south button",
       async () => {
    const { page, errors } = await openGame(session, { before: () => {
      // A scripted gamepad, as the Gamepad API shows one: tests set its stick and buttons.
      const pad = { connected: true, index: 0, mapping: "standard", axes: [0, 0, 0, 0],
                    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.testPad = pad;
      navigator.getGamepads = () => [pad, null, null, null];
    } });
    const press = (h, v) => clickAt(page, h, v);
    await startWave(page, press);
    await mouseAway(page); // the pointer leaves: only the keys and the pad aim from here
    const ammo = async () => whiteIn(await screenBits(page), centreAmmo);
    const cursor = () => page.evaluate(() => ktTest.cursor());
    const [h0, v0] = await cursor();

    // Held, the arrow moves the cross-hair a long way, and only inside the aiming band.
    await page.keyboard.down("ArrowRight");
    await page.waitForFunction((h) => ktTest.cursor()[0] > h + 150, h0);
    await page.keyboard.up("ArrowRight");
    await page.keyboard.down("ArrowUp");
    await page.waitForFunction(() => ktTest.cursor()[1] === 75); // the band's top
    await page.keyboard.up("ArrowUp");
    const [h1, v1] = await cursor();
    assert.equal(v1, 75);
    assert.ok(v0 >= 75);
    const before = await ammo();
    await page.keyboard.press("f");
    await waitForScreen(page, "a shot fired by F", (bits) => whiteIn(bits, centreAmmo) < before, 5);
    assert.deepEqual(await cursor(), [h1, v1]); // firing leaves the cross-hair where it was

    // The gamepad: the stick tilted left moves it back; the south button fires.
    await page.evaluate(() => window.dispatchEvent(new Event("gamepadconnected")));
    await page.evaluate(() => { window.testPad.axes[0] = -1; });
    await page.waitForFunction((h) => ktTest.cursor()[0] < h - 150, h1);
    await page.evaluate(() => { window.testPad.axes[0] = 0; });
    const afterKey = await ammo();
    await page.evaluate(() => { window.testPad.buttons[0] = { pressed: true, value: 1 }; });
    await waitForScreen(page, "a shot fired by the pad", (bits) => whiteIn(bits, centreAmmo) < afterKey, 5);
    assert.deepEqual(errors, []);
  });

  test("on a touch screen a tap fires as a click does", async () => {
    const { page, errors } = await openGame(session, { touch: true });
    const tap = async (h, v) => {
      const { x, y } = await pagePoint(page, h, v);
      await page.touchscreen.tap(x, y);
    };
    await startWave(page, tap);
    await fire(page, tap);
    assert.deepEqual(errors, []);
  });
});
