// The page's server on a small folder of its own: the types browsers insist on (wasm, the
// manifest), the gzip copy sent with its encoding only to a browser that takes it, the page
// and worker always asked again while hashed files are kept, and nothing outside the folder.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");

let dir;
let server;
let port;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "runner-serve-test-"));
  const files = {
    "index.html": "<!doctype html><title>t</title>",
    "sw.js": "// worker",
    "runner.0123456789ab.wasm": Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
    "manifest.0123456789ab.webmanifest": "{}",
    "page.0123456789ab.js": "console.log('page');".repeat(50),
  };
  for (const [name, body] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), body);
  fs.writeFileSync(path.join(dir, "page.0123456789ab.js.gz"), zlib.gzipSync(files["page.0123456789ab.js"]));
  fs.mkdirSync(path.join(dir, "node"));
  fs.writeFileSync(path.join(dir, "node", "runner.js"), "// node only");
  fs.writeFileSync(path.join(os.tmpdir(), "runner-serve-outside.txt"), "secret");
  const { createServer } = await import(path.join(__dirname, "..", "..", "web", "serve.mjs"));
  server = createServer(dir);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  port = server.address().port;
});

after(() => {
  server.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

function get(pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    http
      .get({ host: "127.0.0.1", port, path: pathname, headers }, (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      })
      .on("error", reject);
  });
}

test("each kind of file goes with its type, and only changing names are asked again", async () => {
  const cases = [
    ["/", "text/html; charset=utf-8", "no-cache"],
    ["/index.html?seed=5", "text/html; charset=utf-8", "no-cache"],
    ["/sw.js", "text/javascript; charset=utf-8", "no-cache"],
    ["/runner.0123456789ab.wasm", "application/wasm", "public, max-age=31536000, immutable"],
    ["/manifest.0123456789ab.webmanifest", "application/manifest+json", "public, max-age=31536000, immutable"],
  ];
  for (const [url, type, cache] of cases) {
    const r = await get(url);
    assert.equal(r.status, 200, url);
    assert.equal(r.headers["content-type"], type, url);
    assert.equal(r.headers["cache-control"], cache, url);
  }
});

test("the gzip copy goes to a browser that takes it, the plain file to one that does not", async () => {
  const plain = fs.readFileSync(path.join(dir, "page.0123456789ab.js"));
  const zipped = await get("/page.0123456789ab.js", { "Accept-Encoding": "gzip, deflate, br" });
  assert.equal(zipped.headers["content-encoding"], "gzip");
  assert.ok(zipped.body.length < plain.length);
  assert.deepEqual(zlib.gunzipSync(zipped.body), plain);
  const raw = await get("/page.0123456789ab.js");
  assert.equal(raw.headers["content-encoding"], undefined);
  assert.deepEqual(raw.body, plain);
  // A file without a copy goes as it is, even to a browser that takes gzip.
  const wasm = await get("/runner.0123456789ab.wasm", { "Accept-Encoding": "gzip" });
  assert.equal(wasm.headers["content-encoding"], undefined);
});

test("nothing outside the folder, of the node runner or missing is served", async () => {
  for (const url of ["/../runner-serve-outside.txt", "/%2e%2e/runner-serve-outside.txt", "/node/runner.js", "/page.0123456789ab.js.gz", "/missing.js"]) {
    const r = await get(url);
    assert.equal(r.status, 404, url);
    assert.ok(!r.body.toString().includes("secret"), url);
  }
});
