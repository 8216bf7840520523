// Packages the browser build for serving: every file but the page and its worker gets its
// content's hash in its name (a cached old file never mixes with a new build), each served
// file gets a gzip copy beside it, the page learns the files' names and sizes, the service
// worker the list to keep offline; then prints what a phone downloads.
//
//   node package.mjs --game DIR --out DIR [--scene SCENE.json] [--icons DIR]
//
// DIR holds the linked game (runner.js, runner.wasm, runner.data). Everything in the output
// folder except node/ is replaced.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { iconPng } from "./make-icon.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
  const out = { scene: path.join(here, "..", "content", "scenes", "main.json") };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "");
    if (!["game", "out", "scene", "icons"].includes(key) || i + 1 >= argv.length) {
      throw new Error("usage: node package.mjs --game DIR --out DIR [--scene FILE] [--icons DIR]");
    }
    out[key] = argv[i + 1];
  }
  if (!out.game || !out.out) throw new Error("--game and --out are needed");
  return out;
}

const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 12);
const hashedName = (name, bytes) => {
  const dot = name.lastIndexOf(".");
  return name.slice(0, dot) + "." + hashOf(bytes) + name.slice(dot);
};

// Icons are drawn again only when the scene or the drawing changes.
function icon(opts, size, maskable) {
  const scene = fs.readFileSync(opts.scene);
  const drawing = fs.readFileSync(path.join(here, "make-icon.mjs"));
  const key = hashOf(Buffer.concat([scene, drawing, Buffer.from(`${size}${maskable}`)]));
  const cached = opts.icons && path.join(opts.icons, `icon-${key}.png`);
  if (cached && fs.existsSync(cached)) return fs.readFileSync(cached);
  const png = iconPng(opts.scene, size, maskable);
  if (cached) {
    fs.mkdirSync(opts.icons, { recursive: true });
    fs.writeFileSync(cached, png);
  }
  return png;
}

function main() {
  const opts = parseArgs(process.argv.slice(2));
  const served = new Map(); // served name -> bytes
  const files = {}; // logical name -> { url, size }
  const put = (logical, bytes, keepName) => {
    const name = keepName ? logical : hashedName(logical, bytes);
    served.set(name, bytes);
    files[logical] = { url: name, size: bytes.length };
    return name;
  };

  for (const name of ["runner.js", "runner.wasm", "runner.data"]) {
    const p = path.join(opts.game, name);
    if (!fs.existsSync(p)) throw new Error(`${p} is missing: the game was not linked for the browser`);
    put(name, fs.readFileSync(p));
  }
  const icon192 = put("icon-192.png", icon(opts, 192, false));
  const icon512 = put("icon-512.png", icon(opts, 512, false));
  const iconMask = put("icon-maskable-512.png", icon(opts, 512, true));
  const manifest = {
    name: "Body Runner",
    short_name: "Body Runner",
    description: "Steer the creature, collect its body parts, reach the end.",
    start_url: "./index.html",
    scope: "./",
    display: "fullscreen",
    orientation: "portrait",
    background_color: "#9ecbf7",
    theme_color: "#000000",
    icons: [
      { src: icon192, sizes: "192x192", type: "image/png", purpose: "any" },
      { src: icon512, sizes: "512x512", type: "image/png", purpose: "any" },
      { src: iconMask, sizes: "512x512", type: "image/png", purpose: "maskable" },
    ],
  };
  const manifestName = put("manifest.webmanifest", Buffer.from(JSON.stringify(manifest, null, 2) + "\n"));
  const pageJs = put("page.js", fs.readFileSync(path.join(here, "page.js")));
  const pageCss = put("page.css", fs.readFileSync(path.join(here, "page.css")));

  // The build's name: the hash of everything it serves.
  const buildId = hashOf(Buffer.concat([...served.keys()].sort().map((n) => Buffer.from(n))));
  const build = { id: buildId, files };
  const index = fs
    .readFileSync(path.join(here, "index.html"), "utf8")
    .replaceAll("@MANIFEST@", manifestName)
    .replaceAll("@ICON192@", icon192)
    .replaceAll("@PAGE_CSS@", pageCss)
    .replaceAll("@PAGE_JS@", pageJs)
    .replaceAll("@BUILD_JSON@", JSON.stringify(build).replaceAll("<", "\\u003c"));
  put("index.html", Buffer.from(index), true);
  const offline = ["./", "index.html", ...[...served.keys()].filter((n) => n !== "index.html").sort()];
  const worker = fs
    .readFileSync(path.join(here, "sw.js"), "utf8")
    .replaceAll("@BUILD_ID@", buildId)
    .replaceAll("@FILES@", JSON.stringify(offline));
  put("sw.js", Buffer.from(worker), true);

  // Replace the served files; the node runner beside them stays.
  fs.mkdirSync(opts.out, { recursive: true });
  for (const entry of fs.readdirSync(opts.out)) {
    if (entry === "node") continue;
    fs.rmSync(path.join(opts.out, entry), { recursive: true, force: true });
  }
  const rows = [];
  for (const [name, bytes] of served) {
    fs.writeFileSync(path.join(opts.out, name), bytes);
    // mtime 0 in the gzip header: the same build packs to the same bytes.
    // A copy that is no smaller (an image) is not kept: the file goes as it is.
    const gz = zlib.gzipSync(bytes, { level: 9 });
    const keep = gz.length < bytes.length;
    if (keep) fs.writeFileSync(path.join(opts.out, name + ".gz"), gz);
    rows.push([name, bytes.length, keep ? gz.length : bytes.length]);
  }
  rows.sort((a, b) => b[2] - a[2]);
  const mb = (n) => (n / 1024 / 1024).toFixed(2) + " MB";
  const kb = (n) => (n / 1024).toFixed(1).padStart(8) + " KB";
  console.log("web: served from " + opts.out + " (compressed / as served uncompressed):");
  for (const [name, raw, gz] of rows) console.log(`  ${kb(gz)} ${kb(raw)}  ${name}`);
  const total = rows.reduce((n, r) => n + r[2], 0);
  const raw = rows.reduce((n, r) => n + r[1], 0);
  const aim = 2.5 * 1024 * 1024;
  console.log(
    `web: a phone downloads ${mb(total)} compressed (${mb(raw)} uncompressed); aim: at most 2.50 MB` +
      (total > aim ? " - OVER" : "")
  );
}

try {
  main();
} catch (e) {
  console.error("web: packaging failed: " + e.message);
  process.exit(1);
}
