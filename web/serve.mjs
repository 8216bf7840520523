// Serves the packaged browser build: the right types, the gzip copies with their encoding
// where the browser takes them, the page and its worker always fresh, hashed files kept.
//
//   node serve.mjs DIR [--port P] [--host ADDR]
//
// Listens on 127.0.0.1 unless --host names another address (0.0.0.0: every network the
// machine is on, so a phone on the same network can open it).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
};
// Names that stay the same from build to build: the browser must ask for them each time.
const FRESH = new Set(["index.html", "sw.js"]);

export function createServer(root, log = () => {}) {
  const base = path.resolve(root);
  return http.createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch (e) {
      res.writeHead(400).end("bad address\n");
      return;
    }
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.resolve(base, "." + rel);
    // Nothing outside the folder, nothing of the node runner, no compressed copy by name.
    if (!file.startsWith(base + path.sep) || rel.startsWith("/node/") || file.endsWith(".gz")) {
      res.writeHead(404).end("not found\n");
      return;
    }
    let stat;
    try {
      stat = fs.statSync(file);
    } catch (e) {
      stat = null;
    }
    if (!stat || !stat.isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("not found\n");
      log(`404 ${rel}`);
      return;
    }
    const name = path.basename(file);
    const headers = {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": FRESH.has(name) ? "no-cache" : "public, max-age=31536000, immutable",
      Vary: "Accept-Encoding",
      "X-Content-Type-Options": "nosniff",
    };
    if (name === "sw.js") headers["Service-Worker-Allowed"] = "./";
    let body = file;
    const accepts = /\bgzip\b/.test(req.headers["accept-encoding"] || "");
    if (accepts && fs.existsSync(file + ".gz")) {
      body = file + ".gz";
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = fs.statSync(body).size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    fs.createReadStream(body).pipe(res);
  });
}

function addresses(host, port) {
  if (host !== "0.0.0.0" && host !== "::") return [`http://${host.includes(":") ? `[${host}]` : host}:${port}/`];
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === "IPv4") out.push(`http://${a.address}:${port}/`);
  return out;
}

function main(argv) {
  let root = null;
  let port = 8080;
  let host = "127.0.0.1";
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === "--port" && i + 1 < argv.length) port = Number(argv[++i]);
    else if (a === "--host" && i + 1 < argv.length) host = argv[++i];
    else if (!a.startsWith("--") && !root) root = a;
    else {
      console.error(`serve: unknown argument "${a}" (usage: serve.mjs DIR [--port P] [--host ADDR])`);
      process.exit(2);
    }
  }
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("serve: usage: serve.mjs DIR [--port P] [--host ADDR]");
    process.exit(2);
  }
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve: ${root}/index.html is missing: build first (./scripts/web.sh build)`);
    process.exit(1);
  }
  const server = createServer(root, (line) => console.error("serve: " + line));
  server.on("error", (e) => {
    console.error(`serve: cannot listen on ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
  server.listen(port, host, () => {
    const actual = server.address().port;
    for (const a of addresses(host, actual)) console.log(`serving ${root} at ${a}`);
    if (host !== "127.0.0.1" && host !== "localhost")
      console.log("serve: open to the network: a phone on the same network can play at the address above");
    console.log("serve: Ctrl-C stops");
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main(process.argv.slice(2));
