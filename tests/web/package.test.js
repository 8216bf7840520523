// The packaging step on a stand-in game: every served file but the page and its worker is
// named by its content's hash, a gzip copy sits beside each file it shrinks, the page knows
// every file's name and size, the worker keeps exactly those, node/ survives, and what was
// there before goes.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { execFileSync } = require("node:child_process");

const root = path.resolve(__dirname, "..", "..");

function pack(game, out) {
  return execFileSync(process.execPath, [
    path.join(root, "web", "package.mjs"),
    "--game", game,
    "--out", out,
    "--scene", path.join(root, "content", "scenes", "main.json"),
  ], { encoding: "utf8" });
}

test("a packaged build serves hashed, compressed files that the page and the worker both list", () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "runner-package-test-"));
  try {
    const game = path.join(tmp, "game");
    const out = path.join(tmp, "web");
    fs.mkdirSync(game);
    fs.writeFileSync(path.join(game, "runner.js"), "var x = 1;\n".repeat(200));
    fs.writeFileSync(path.join(game, "runner.wasm"), Buffer.alloc(5000, 7));
    fs.writeFileSync(path.join(game, "runner.data"), "content ".repeat(500));
    fs.mkdirSync(path.join(out, "node"), { recursive: true });
    fs.writeFileSync(path.join(out, "node", "runner.js"), "// node");
    fs.writeFileSync(path.join(out, "runner.oldoldoldold.wasm"), "an older build");

    const printed = pack(game, out);
    assert.match(printed, /a phone downloads \d+\.\d\d MB compressed/);
    const names = fs.readdirSync(out);
    assert.ok(names.includes("node") && fs.existsSync(path.join(out, "node", "runner.js")), "node/ stays");
    assert.ok(!names.includes("runner.oldoldoldold.wasm"), "the older build's files go");

    const html = fs.readFileSync(path.join(out, "index.html"), "utf8");
    const build = JSON.parse(/window\.RUNNER_BUILD = (\{.*\});/.exec(html)[1]);
    for (const logical of ["runner.js", "runner.wasm", "runner.data"]) {
      const { url, size } = build.files[logical];
      const bytes = fs.readFileSync(path.join(out, url));
      const hash = crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 12);
      assert.equal(url, logical.replace(/\.(\w+)$/, `.${hash}.$1`), "named by its content");
      assert.equal(size, bytes.length);
      assert.ok(!fs.existsSync(path.join(out, logical)), `no unhashed ${logical}`);
    }
    // Every served file that compresses has its copy beside it, with the same bytes inside.
    const served = names.filter((n) => n !== "node" && !n.endsWith(".gz") && fs.existsSync(path.join(out, n)));
    for (const n of served) {
      const gz = path.join(out, n + ".gz");
      const bytes = fs.readFileSync(path.join(out, n));
      if (fs.existsSync(gz)) assert.deepEqual(zlib.gunzipSync(fs.readFileSync(gz)), bytes, n);
      else assert.ok(zlib.gzipSync(bytes, { level: 9 }).length >= bytes.length, `${n} shrinks but has no copy`);
      if (n !== "index.html" && n !== "sw.js") assert.match(n, /\.[0-9a-f]{12}\./, `${n} is hashed`);
    }
    // The worker keeps the page and every hashed file, and nothing else.
    const sw = fs.readFileSync(path.join(out, "sw.js"), "utf8");
    const kept = JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1]);
    const hashed = served.filter((n) => n !== "index.html" && n !== "sw.js");
    assert.deepEqual([...kept].sort(), ["./", "index.html", ...hashed].sort());
    assert.match(sw, new RegExp(`const BUILD = "${build.id}"`));
    // The page links the hashed manifest, whose icons are served.
    const manifestName = /rel="manifest" href="([^"]+)"/.exec(html)[1];
    const manifest = JSON.parse(fs.readFileSync(path.join(out, manifestName), "utf8"));
    assert.equal(manifest.orientation, "portrait");
    assert.equal(manifest.display, "fullscreen");
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(out, icon.src));
      const [w, h] = icon.sizes.split("x").map(Number);
      assert.equal(png.readUInt32BE(16), w, icon.src);
      assert.equal(png.readUInt32BE(20), h, icon.src);
    }
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});
