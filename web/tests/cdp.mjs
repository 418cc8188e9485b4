// cdp.mjs — the system's Chromium driven over raw CDP (a pipe, no driver in between), for
// what a driver hides: a tab that another tab hides, as a person's does. `tab` opens a
// page and answers its session: evaluate, click at a screen point, and the raw send.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { chromiumPath } from "./support.mjs";

export async function startRawBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "kt-cdp-"));
  const child = spawn(chromiumPath(), [
    "--headless", "--disable-gpu", "--no-sandbox", "--disable-dev-shm-usage", "--no-first-run",
    "--disable-background-networking", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
    "--window-size=1100,800", "about:blank"], { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
  const [toBrowser, fromBrowser] = [child.stdio[3], child.stdio[4]];
  const waiting = new Map();
  let next = 0;
  let text = "";
  fromBrowser.on("data", (chunk) => {
    text += chunk;
    for (let end = text.indexOf("\0"); end >= 0; end = text.indexOf("\0")) {
      const message = JSON.parse(text.slice(0, end));
      text = text.slice(end + 1);
      const answer = waiting.get(message.id);
      if (!answer) continue;
      waiting.delete(message.id);
      if (message.error) answer.fail(new Error(`${message.error.message} (${answer.method})`));
      else answer.done(message.result);
    }
  });
  fromBrowser.on("error", () => {});
  const send = (method, params = {}, sessionId = undefined) => new Promise((done, fail) => {
    const id = ++next;
    waiting.set(id, { done, fail, method });
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
  });

  async function tab(url) {
    const { targetId } = await send("Target.createTarget", { url });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    const evaluate = async (expression) => {
      const { result, exceptionDetails } = await send(
        "Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true }, sessionId);
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
      return result.value;
    };
    // Polls `expression` until it is true; fails with `what` after the deadline.
    const waitFor = async (what, expression, seconds = 20) => {
      const deadline = Date.now() + seconds * 1000;
      while (!(await evaluate(expression))) {
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await new Promise((done) => setTimeout(done, 50));
      }
    };
    const click = async (h, v) => {
      const [x, y] = await evaluate(`(() => { const b = document.getElementById("screen")
        .getBoundingClientRect(); return [b.left + (${h} + 0.5) * b.width / 512,
                                          b.top + (${v} + 0.5) * b.height / 342]; })()`);
      for (const type of ["mousePressed", "mouseReleased"])
        await send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 }, sessionId);
    };
    return { targetId, sessionId, evaluate, waitFor, click,
             send: (method, params) => send(method, params, sessionId) };
  }

  return {
    send,
    tab,
    async close() {
      const exited = new Promise((done) => child.once("exit", done));
      // Browser.close lets Chromium end its helper processes and finish its profile; a
      // kill leaves them writing into the profile while it is removed. A browser that
      // does not answer is killed after a while.
      send("Browser.close").catch(() => {});
      const stuck = setTimeout(() => child.kill("SIGKILL"), 10000);
      await exited;
      clearTimeout(stuck);
      rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    },
  };
}
