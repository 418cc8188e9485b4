// serve.test.mjs — the page's server: every file with its length and type, a bad or
// escaping path refused, and the server still serving after each.
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync, mkdirSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { serve } from "../tools/serve.mjs";

let site;
before(async () => {
  const root = mkdtempSync(join(tmpdir(), "kt-serve-"));
  mkdirSync(join(root, "icons"));
  writeFileSync(join(root, "index.html"), "<!doctype html>\n");
  writeFileSync(join(root, "index.wasm"), Buffer.alloc(1000));
  writeFileSync(join(root, "manifest.webmanifest"), "{}");
  writeFileSync(join(root, "icons", "32.png"), Buffer.alloc(10));
  writeFileSync(join(root, "über.txt"), "ü");
  site = await serve(root);
});
after(() => site.server.close());

// A raw request (no URL clean-up by a client): status, headers and body length.
function fetchRaw(path, method = "GET") {
  return new Promise((done, fail) => {
    const { port } = site.server.address();
    const req = request({ host: "127.0.0.1", port, path, method }, (res) => {
      let length = 0;
      res.on("data", (chunk) => { length += chunk.length; });
      res.on("end", () => done({ status: res.statusCode, headers: res.headers, length }));
    });
    req.on("error", fail);
    req.end();
  });
}

test("every answer has its status, type and length, and a bad URL is refused without harm", async () => {
  const cases = [
    { path: "/", status: 200, type: "text/html; charset=utf-8", length: 16 },
    { path: "/index.wasm", status: 200, type: "application/wasm", length: 1000 },
    { path: "/manifest.webmanifest", status: 200, type: "application/manifest+json", length: 2 },
    { path: "/icons/32.png", status: 200, type: "image/png", length: 10 },
    { path: "/%C3%BCber.txt", status: 200, type: "text/plain; charset=utf-8", length: 2 },
    { path: "/index.wasm", method: "HEAD", status: 200, type: "application/wasm", length: 0, sent: 1000 },
    { path: "/%E0%A4%A", status: 400 },              // not UTF-8
    { path: "/index.html%00.png", status: 400 },     // a NUL
    { path: "/missing.js", status: 404 },
    { path: "/icons", status: 404 },                 // a folder
    { path: "/../../etc/passwd", status: 404 },      // outside the folder
    { path: "/%2e%2e/%2e%2e/etc/passwd", status: 404 },
    { path: "/index.html", method: "POST", status: 405 },
  ];
  for (const c of cases) {
    const got = await fetchRaw(c.path, c.method);
    const what = `${c.method || "GET"} ${c.path}`;
    assert.equal(got.status, c.status, what);
    assert.equal(Number(got.headers["content-length"]), c.sent ?? got.length, what);
    if (c.type) assert.equal(got.headers["content-type"], c.type, what);
    if (c.length !== undefined) assert.equal(got.length, c.length, what);
  }
  // Still serving after all of them.
  assert.equal((await fetchRaw("/")).status, 200);
});
