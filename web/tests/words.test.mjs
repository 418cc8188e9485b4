// words.test.mjs — what the page says: a watched recording's end ("Watch again", "Play"),
// a recording that cannot be fetched or is none (and no game of the player's started in
// its place), a game whose files are missing, and an installed app's icons.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { root, startBrowser } from "./support.mjs";

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session.close(); });

// A page of its own, with the recording `name` served as `body`.
async function pageWith(name, body) {
  const context = await session.browser.newContext();
  if (body) await context.route(`**/${name}`, (route) => route.fulfill({ body }));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  return { page, context, errors };
}

const said = (page) => page.locator("#watched-text").textContent();

describe("the page's words", { concurrency: true }, () => {
  test("a watched recording's end says so and offers to watch it again or to play", async () => {
    const { page, context, errors } = await pageWith("setup-level3.ktreplay",
      readFileSync(join(root, "tests", "replays", "setup-level3.ktreplay")));
    await page.goto(`${session.url}?replay=setup-level3.ktreplay&from=100000`);
    await page.locator("#watched").waitFor({ state: "visible", timeout: 60000 });
    assert.equal(await said(page), "The recording has ended.");
    assert.equal(await page.locator("#ended").isVisible(), false);
    await page.click("#watch-again");
    await page.waitForFunction(() => window.Module && Module.ktPlayback && Module.ktPlayback.bytes.length > 0);
    await page.locator("#watched").waitFor({ state: "visible", timeout: 60000 });
    await page.click("#watched-play");
    await page.waitForFunction(() => window.ktTest && ktTest.draws > 0 && !window.Module.ktPlayback);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a recording that cannot be fetched, or is none, is said and starts no game", async () => {
    const cases = [
      { name: "missing.ktreplay", says: /^The recording could not be fetched \(\/missing\.ktreplay answered 404\)\.$/ },
      { name: "photo.ktreplay", body: Buffer.from("not a recording at all"),
        says: /^The recording cannot be played \(not a Kiv Tesmarok recording\)\.$/ },
    ];
    for (const c of cases) {
      const { page, context, errors } = await pageWith(c.name, c.body);
      await page.goto(`${session.url}?replay=${c.name}`);
      await page.locator("#watched").waitFor({ state: "visible", timeout: 20000 });
      assert.match(await said(page), c.says, c.name);
      assert.equal(await page.evaluate(() => ktTest.draws), 0, `${c.name}: a game was shown`);
      assert.deepEqual(errors, [], c.name);
      await context.close();
    }
  });

  test("a game whose WebAssembly is missing says its files could not be loaded", async () => {
    const { page, context } = await pageWith("index.wasm");
    await page.route("**/index.wasm", (route) => route.fulfill({ status: 404, body: "not found" }));
    await page.goto(session.url);
    await page.locator("#failure").waitFor({ state: "visible", timeout: 20000 });
    const text = await page.locator("#failure").textContent();
    assert.match(text, /^The game's files could not be loaded/);
    assert.doesNotMatch(text, /ASSERTIONS/);
    await context.close();
  });

  test("the manifest names a 512 px icon and a maskable one, and both are there", async () => {
    const { page, context } = await pageWith("none");
    await page.goto(session.url);
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch("manifest.webmanifest")).json();
      return Promise.all(manifest.icons.map(async (icon) => ({ ...icon, ok: (await fetch(icon.src)).ok })));
    });
    assert.ok(icons.every((i) => i.ok), JSON.stringify(icons));
    assert.ok(icons.some((i) => i.sizes === "512x512" && i.purpose === "any"));
    assert.ok(icons.some((i) => i.sizes === "512x512" && i.purpose === "maskable"));
    await context.close();
  });
});
