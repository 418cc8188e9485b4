// look.mjs — screenshots of the built page at the given window sizes and pixel ratios, for
// a person to look at: node web/tools/look.mjs DIR [WIDTHxHEIGHT@RATIO[:touch]]...
import { join } from "node:path";

import { startBrowser } from "../tests/support.mjs";

const [directory, ...sizes] = process.argv.slice(2);
for (const size of sizes) {
  const [, width, height, ratio, touch] = /^(\d+)x(\d+)@([\d.]+)(:touch)?$/.exec(size);
  const session = await startBrowser({ args: [`--window-size=${width},${height}`, `--force-device-scale-factor=${ratio}`] });
  const context = await session.browser.newContext({ viewport: null, hasTouch: !!touch });
  const page = await context.newPage();
  await page.goto(session.url);
  await page.waitForFunction(() => window.ktTest && ktTest.draws > 0);
  await page.waitForTimeout(500);
  const shown = await page.evaluate(() => {
    const c = document.getElementById("screen").getBoundingClientRect();
    const s = document.getElementById("controls").getBoundingClientRect();
    return `picture ${c.width}x${c.height} at ${c.left},${c.top}; strip ${s.width}x${s.height} at ${s.left},${s.top}; ` +
           `beside ${document.body.classList.contains("strip-beside")}`;
  });
  console.log(size, shown);
  await page.screenshot({ path: join(directory, `${size.replace(":", "-")}.png`) });
  await session.close();
}
