// page.test.mjs — the page around the game: the picture on whole device pixels at every
// size and ratio with its control strip on screen, keys that reach the game wherever the
// focus went, a damaged score table kept aside, and the installed page playing offline.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { clickAt, differences, frames, goldenBits, mouseAway, noticePoint, onePlayerButton,
         openGame, pagePoint, startBrowser, startProfileBrowser, waitForScreen, whiteIn } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

const notice = goldenBits("1-shareware.png");
const centreAmmo = { left: 230, top: 285, right: 270, bottom: 317 };

// Runs in the page: the screenshot (device pixels of the whole viewport) against the
// game's picture. Every game pixel must be one even block of `scale` x `scale` device
// pixels, all of the picture's colour; answers the blocks that are not.
function unevenBlocks([png]) {
  return (async () => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const shot = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const board = new OffscreenCanvas(shot.width, shot.height).getContext("2d");
    board.drawImage(shot, 0, 0);
    const seen = board.getImageData(0, 0, shot.width, shot.height).data;
    const game = ktTest.picture.getContext("2d").getImageData(0, 0, 512, 342).data;
    const canvas = document.getElementById("screen");
    const ratio = devicePixelRatio;
    const left = Math.round(parseFloat(canvas.style.left) * ratio);
    const top = Math.round(parseFloat(canvas.style.top) * ratio);
    const k = Math.round((parseFloat(canvas.style.width) * ratio) / 512);
    let uneven = 0;
    for (let v = 0; v < 342; v++)
      for (let h = 0; h < 512; h++) {
        const want = game[(v * 512 + h) * 4] >= 128;
        let same = true;
        for (let y = 0; y < k && same; y++)
          for (let x = 0; x < k && same; x++) {
            const at = ((top + v * k + y) * shot.width + left + h * k + x) * 4;
            same = (seen[at] >= 128) === want;
          }
        if (!same) uneven++;
      }
    return { uneven, k, width: shot.width };
  })();
}

// Where the picture and the strip are, in CSS pixels, the viewport, the canvas' own pixels
// and the device pixels it is shown on.
const placement = (page) => page.evaluate(() => {
  const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
  const canvas = document.getElementById("screen");
  return { canvas: box("screen"), controls: box("controls"), stage: box("stage"),
           width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
           backing: [canvas.width, canvas.height],
           shown: [parseFloat(canvas.style.width) * devicePixelRatio, parseFloat(canvas.style.height) * devicePixelRatio] };
});

function assertOnScreen(p, what) {
  for (const [name, b] of [["picture", p.canvas], ["strip", p.controls]]) {
    assert.ok(b.left >= 0 && b.top >= 0 && b.right <= p.width + 0.5 && b.bottom <= p.height + 0.5,
              `${what}: the ${name} ${JSON.stringify(b)} is off the ${p.width} x ${p.height} screen`);
  }
  const [a, b] = [p.canvas, p.controls];
  const apart = a.bottom <= b.top + 0.01 || a.right <= b.left + 0.01;
  assert.ok(apart, `${what}: the strip covers the picture`);
}

// The notice shown as even blocks of whole device pixels, as many as fit (at least
// `least`: what the window allows with the strip below or beside).
async function assertEvenBlocks(page, what, least = 1) {
  await waitForScreen(page, "the notice", (bits) => differences(bits, notice) === 0, 10);
  const p = await placement(page);
  assert.deepEqual(p.backing, [512, 342], `${what}: the canvas keeps the game's own pixels`);
  const k = Math.round(p.shown[0] / 512);
  assert.ok(Math.abs(p.shown[0] - 512 * k) < 0.01 && Math.abs(p.shown[1] - 342 * k) < 0.01,
            `${what}: shown on ${p.shown} device pixels`);
  assert.ok(k >= least, `${what}: ${k} device pixels a game pixel where the window allows ${least}`);
  const room = [Math.floor(p.stage.width * p.ratio), Math.floor(p.stage.height * p.ratio)];
  assert.ok(512 * (k + 1) > room[0] || 342 * (k + 1) > room[1], `${what}: ${k} when ${k + 1} fits ${room}`);
  const png = (await page.screenshot()).toString("base64");
  const result = await page.evaluate(unevenBlocks, [png]);
  assert.equal(result.uneven, 0, `${what}: game pixels not shown as even ${k} x ${k} blocks`);
}

// A browser on a screen of the given pixel ratio (the browser's own, not an emulation:
// its pixels are the screen's; none: the screen's own), with a window of the given size.
async function pageAt(ratio, [width, height], touch) {
  const args = [`--window-size=${width},${height}`];
  if (ratio) args.push(`--force-device-scale-factor=${ratio}`);
  const browser = await startBrowser({ args });
  const context = await browser.browser.newContext({ viewport: null, hasTouch: touch });
  const page = await context.newPage();
  await page.goto(browser.url);
  await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
  return { page, close: () => browser.close() };
}

describe("the page around the game", { concurrency: true }, () => {
  test("each game pixel is an even block of whole device pixels, and the picture and its strip fit",
       async () => {
    const cases = [
      { window: [1100, 800], ratio: 1 },
      { window: [1366, 768], ratio: 1.25 },   // Windows' common setting
      { window: [1280, 720], ratio: 1.5 },
      { window: [800, 600], ratio: 1.75 },
      { window: [390, 844], ratio: 3, touch: true },  // a phone upright
      { window: [844, 390], ratio: 3, touch: true, least: 2 },  // and on its side (844 x 303 inside)
      { window: [1920, 1080], ratio: 2.5 },
      { window: [1100, 800], ratio: 2 },
      { window: [400, 300], ratio: 1, fraction: true }, // too small for one pixel a pixel
      // A landscape phone (917 x 358 inside the window) and wide windows a little short of
      // room below the picture for two device pixels a game pixel: the strip goes beside.
      { window: [917, 445], ratio: 2.625, touch: true, least: 2 },
      { window: [1280, 800], ratio: 1, least: 2 },
      { window: [1366, 780], ratio: 1, least: 2 },
    ];
    for (const c of cases) {
      const what = `${c.window.join(" x ")} at ${c.ratio}`;
      const { page, close } = await pageAt(c.ratio, c.window, !!c.touch);
      const p = await placement(page);
      assertOnScreen(p, what);
      if (!c.fraction) await assertEvenBlocks(page, what, c.least);
      else assert.ok(p.shown[0] < 512 && Math.max(p.canvas.width / p.stage.width,
                                                    p.canvas.height / p.stage.height) > 0.98,
                     `${what}: the picture does not fill its room ${JSON.stringify(p)}`);
      await close();
    }
  });

  test("on a touch screen the game's own buttons have finger-sized twins in the strip", async () => {
    const { page, close } = await pageAt(3, [844, 390], true);
    const twin = page.locator("#controls button", { hasText: "1 Player" });
    const box = await twin.boundingBox();
    assert.ok(box.width >= 44 && box.height >= 44, `the twin is ${box.width} x ${box.height}`);
    await page.locator("#controls button", { hasText: "Setup" }).waitFor({ state: "visible" });
    await page.touchscreen.tap(...Object.values(await pagePoint(page, ...noticePoint)));
    await waitForScreen(page, "the title", (bits) => whiteIn(bits, centreAmmo) === 0, 10);
    await frames(page, 30); // the buttons are drawn
    await twin.tap();
    await waitForScreen(page, "the wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
    await close();
  });

  test("a change of the device-pixel ratio alone lays the picture out anew", async () => {
    const { page, close } = await pageAt(null, [1100, 800], false);
    // Device pixels across the picture.
    const shownAcross = (width) => page.waitForFunction(
      (w) => parseFloat(document.getElementById("screen").style.width) * devicePixelRatio === w, width);
    await shownAcross(512);
    // As a zoom to 200% or a move to a denser screen: the ratio changes, the window's
    // size in CSS pixels does not, and three device pixels a game pixel now fit, not one.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setDeviceMetricsOverride",
                   { width: 0, height: 0, deviceScaleFactor: 2, mobile: false });
    await shownAcross(1536);
    await close();
  });

  test("after a click on the margin beside the picture, space still pauses the game", async () => {
    const { page, errors } = await openGame(session);
    await clickAt(page, ...noticePoint);
    await clickAt(page, ...onePlayerButton);
    await waitForScreen(page, "the wave", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
    const box = await page.locator("#screen").boundingBox();
    await page.mouse.click(box.x / 2, box.y + box.height / 2); // the black margin on the left
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "screen");
    await page.keyboard.press("Space");
    await frames(page, 10);
    const paused = await page.evaluate(() => ktTest.changeCount());
    await frames(page, 40);
    assert.equal(await page.evaluate(() => ktTest.changeCount()), paused, "the wave stands still");
    await page.keyboard.press("Space");
    await page.waitForFunction((c) => ktTest.changeCount() > c, paused);
    assert.deepEqual(errors, []);
  });

  test("a click on a button counts where it was released, when the pointer moves on at once",
       async () => {
    const cases = [
      { name: "Setup", at: [56, 329], shows: "the setup dialog",
        test: (bits) => differences(bits, goldenBits("d1-setup.png"), 75, 195) === 0 },
      { name: "1 Player", at: onePlayerButton, shows: "the wave",
        test: (bits) => whiteIn(bits, centreAmmo) > 0 },
    ];
    for (const c of cases) {
      const { page, errors } = await openGame(session);
      await clickAt(page, ...noticePoint);
      await waitForScreen(page, "the title", (bits) => whiteIn(bits, centreAmmo) === 0, 10);
      await frames(page, 30); // the buttons are drawn
      // Press, release and move away within one of the page's tasks: all before the
      // game's next tick.
      await page.evaluate(([h, v]) => {
        const box = document.getElementById("screen").getBoundingClientRect();
        const at = (x, y) => ({ clientX: box.left + ((x + 0.5) * box.width) / 512,
                                clientY: box.top + ((y + 0.5) * box.height) / 342,
                                pointerId: 1, pointerType: "mouse", isPrimary: true, bubbles: true });
        const canvas = document.getElementById("screen");
        canvas.dispatchEvent(new PointerEvent("pointerdown", { ...at(h, v), button: 0, buttons: 1 }));
        window.dispatchEvent(new PointerEvent("pointerup", { ...at(h, v), button: 0, buttons: 0 }));
        window.dispatchEvent(new PointerEvent("pointermove", { ...at(h, 200), button: -1, buttons: 0 }));
      }, c.at);
      await waitForScreen(page, `${c.shows} after ${c.name}`, c.test, 10);
      assert.deepEqual(errors, [], c.name);
      await page.context().close();
    }
  });

  test("a damaged score table is offered as a download and replaced by a fresh one", async () => {
    const damaged = "this is not a table!";
    const { page, errors } = await openGame(session, { storage: { "Kiv Tesmarok/KTscores": damaged } });
    await clickAt(page, ...noticePoint);
    await mouseAway(page);
    const alert = goldenBits("d4-alert.png");
    await waitForScreen(page, "the file alert", (bits) => differences(bits, alert, 150, 190) === 0, 10);
    await page.locator("#damaged").waitFor({ state: "visible" });
    const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#damaged-copy").click()]);
    const saved = await download.createReadStream();
    let text = "";
    for await (const chunk of saved) text += chunk;
    assert.equal(text, damaged);

    await page.locator("#damaged-fresh").click();
    await page.locator("#damaged").waitFor({ state: "hidden" });
    await clickAt(page, 364, 169); // Retry
    await page.waitForFunction(() => (localStorage.getItem("Kiv Tesmarok/KTscores") || "").length > 300);
    const kept = await page.evaluate(() => Object.keys(localStorage)
      .filter((k) => k.startsWith("Kiv Tesmarok/KTscores (damaged")).map((k) => localStorage.getItem(k)));
    assert.deepEqual(kept, [damaged]);
    assert.equal(Buffer.from(await page.evaluate(() => localStorage.getItem("Kiv Tesmarok/KTscores")),
                             "base64").length, 260);
    assert.deepEqual(errors, []);
  });

  test("the page installs as an app and, once opened, plays without a network", async () => {
    const browser = await startProfileBrowser();
    const page = await browser.context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(browser.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await browser.context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    await browser.context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
    await waitForScreen(page, "the notice offline", (bits) => differences(bits, notice) === 0, 10);
    await clickAt(page, ...noticePoint);
    await clickAt(page, ...onePlayerButton);
    await waitForScreen(page, "a wave offline", (bits) => whiteIn(bits, centreAmmo) > 0, 20);
    // The page by its own name too.
    await page.goto(`${browser.url}index.html`);
    await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
    // A network that connects and never answers (a captive portal): the kept copy within
    // a few seconds.
    await browser.context.setOffline(false);
    browser.server.removeAllListeners("request");
    browser.server.on("request", () => {});
    const started = Date.now();
    await page.reload({ waitUntil: "commit", timeout: 30000 });
    await page.waitForFunction(() => window.ktTest && ktTest.draws > 0, null, { timeout: 30000 });
    assert.ok(Date.now() - started < 15000, `the game came after ${Date.now() - started} ms`);
    assert.deepEqual(errors, []);
    await browser.close();
  });
});
