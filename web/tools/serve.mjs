// serve.mjs — a small static web server for the built page, on 127.0.0.1 only.
//
//   node web/tools/serve.mjs build/web 8000   # prints the address; port 0 picks a free one
//
// The page needs nothing special of its server: any static server will do. This one is
// what ./kt web --serve and the tests use: it sends every file with its length and type,
// answers a request it cannot read with 400 and goes on serving.
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
  ".css": "text/css; charset=utf-8",
  ".txt": "text/plain; charset=utf-8",
};

function answer(response, status, text, headers = {}) {
  response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8",
                               "Content-Length": Buffer.byteLength(text), ...headers });
  response.end(text);
}

// The file a request names inside `root`, or null when it names none: a path that does
// not decode (400 for the caller) throws.
function fileFor(root, url) {
  const path = decodeURIComponent(new URL(url, "http://host").pathname);
  if (path.includes("\0")) throw new URIError("a NUL in the path");
  const file = join(root, normalize(path === "/" ? "/index.html" : path));
  try {
    return file.startsWith(root + sep) && statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

function handle(root, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    answer(response, 405, "only GET and HEAD\n", { Allow: "GET, HEAD" });
    return;
  }
  let file = null;
  try {
    file = fileFor(root, request.url);
  } catch {
    answer(response, 400, "bad request\n");
    return;
  }
  if (!file) {
    answer(response, 404, "not found\n");
    return;
  }
  response.writeHead(200, {
    "Content-Type": types[extname(file)] || "application/octet-stream",
    "Content-Length": statSync(file).size,
    "Cache-Control": "no-cache",
  });
  if (request.method === "HEAD") {
    response.end();
    return;
  }
  // A file that goes away while it is sent ends the answer, never the server.
  createReadStream(file).on("error", () => response.destroy()).pipe(response);
}

// Resolves with { server, url } once it listens.
export function serve(directory, port = 0) {
  const root = resolve(directory);
  const server = createServer((request, response) => handle(root, request, response));
  // A client that sends what is no HTTP gets its 400 from node and the server goes on.
  server.on("clientError", (error, socket) => socket.destroy());
  return new Promise((done) =>
    server.listen(port, "127.0.0.1", () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { url } = await serve(process.argv[2] || "build/web", Number(process.argv[3] || 8000));
  console.log(`Kiv Tesmarok: ${url} (Ctrl+C stops the server)`);
}
