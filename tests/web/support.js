// What the browser test and the browser benchmark share: finding Debian's chromium and the
// test driver, serving the packaged build on 127.0.0.1, opening the game in a phone-shaped
// page with touch, and reading a screenshot's pixels.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { execFileSync } = require("node:child_process");

const root = path.resolve(__dirname, "..", "..");
const webDir = process.env.RUNNER_WEB_DIR || path.join(root, "build", "web");

// Fails with what to do when something the test needs is missing.
function need(ok, what) {
  if (!ok) throw new Error(what);
}

function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch (e) {
      // next name
    }
  }
  throw new Error("chromium is not on PATH: install Debian's chromium (./scripts/setup.sh --web)");
}

function loadDriver() {
  try {
    return require("playwright-core");
  } catch (e) {
    throw new Error(
      "the browser test's driver playwright-core cannot be found (NODE_PATH=" +
        (process.env.NODE_PATH || "") +
        "): ./scripts/setup.sh --web installs it, and ./scripts/web.sh test finds it"
    );
  }
}

async function serve(dir = webDir) {
  need(fs.existsSync(path.join(dir, "index.html")), `${dir}/index.html is missing: run ./scripts/web.sh build`);
  const { createServer } = await import(path.join(root, "web", "serve.mjs"));
  const server = createServer(dir);
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  return {
    server,
    url: `http://127.0.0.1:${server.address().port}/`,
    // A network cut: the server goes and every open connection with it.
    close: () =>
      new Promise((resolve) => {
        if (!server.listening) return resolve();
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}

// A 19.5:9 phone (393 x 852 CSS pixels) at twice the pixels, with touch.
const PHONE = { width: 393, height: 852, scale: 2 };

async function launch(driver) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "runner-web-test-"));
  const context = await driver.chromium.launchPersistentContext(userDataDir, {
    executablePath: findChromium(),
    headless: true,
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // WebGL 2 in software where there is no GPU.
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
    ],
    viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.scale,
    isMobile: true,
    hasTouch: true,
    serviceWorkers: "allow",
  });
  const close = async () => {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { context, close };
}

// Opens the game and waits until it runs frames (or the page says why not). Every console
// line is kept in page.lines.
async function openGame(context, url, { measure = false, timeout = 60000, before = null } = {}) {
  const page = await context.newPage();
  page.lines = [];
  page.on("console", (m) => page.lines.push(m.text()));
  page.on("pageerror", (e) => page.lines.push("pageerror: " + e.message));
  if (measure) await page.addInitScript(() => (window.runnerPageMeasure = true));
  if (before) await page.addInitScript(before);
  await page.goto(url);
  await waitStarted(page, timeout);
  return page;
}

async function waitStarted(page, timeout = 60000) {
  await page.waitForFunction(
    () =>
      window.runnerPage &&
      (runnerPage.state === "failed" ||
        runnerPage.state === "ended" ||
        (runnerPage.state === "running" && Module._runner_page_frame_count && Module._runner_page_frame_count() > 0)),
    null,
    { timeout }
  );
}

const frames = (page) => page.evaluate(() => Module._runner_page_frame_count());
const gameTime = (page) => page.evaluate(() => Module._runner_page_game_time());

async function waitFrames(page, n, timeout = 60000) {
  const start = await frames(page);
  await page.waitForFunction(([s, k]) => Module._runner_page_frame_count() >= s + k, [start, n], { timeout });
}

async function waitLine(page, pattern, timeout = 60000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const hit = page.lines.find((l) => pattern.test(l));
    if (hit) return hit;
    await page.waitForTimeout(100);
  }
  throw new Error(`no console line matched ${pattern} in ${timeout} ms; the last ones:\n` + page.lines.slice(-20).join("\n"));
}

// ---- PNG reading (screenshots are 8-bit RGB or RGBA, not interlaced) ------------------

function readPng(buf) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const type = buf.toString("ascii", at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      need(data[8] === 8 && data[12] === 0, "only 8-bit, non-interlaced PNGs are read");
      channels = { 2: 3, 6: 4 }[data[9]];
      need(channels, "only RGB and RGBA PNGs are read");
    } else if (type === "IDAT") idat.push(data);
    else if (type === "IEND") break;
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++)
      for (let k = 0; k < 3; k++) px[(y * width + x) * 3 + k] = line[x * channels + k];
    prev = line;
  }
  return { width, height, px, at: (x, y) => [...px.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)] };
}

// Distinct colours (quantised to 4 bits a channel) and the share of pixels near `colour`.
function look(img, colour, tolerance = 30) {
  const seen = new Set();
  let near = 0;
  for (let i = 0; i < img.px.length; i += 3) {
    const r = img.px[i];
    const g = img.px[i + 1];
    const b = img.px[i + 2];
    seen.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    if (colour && Math.abs(r - colour[0]) <= tolerance && Math.abs(g - colour[1]) <= tolerance && Math.abs(b - colour[2]) <= tolerance)
      near++;
  }
  return { colours: seen.size, share: near / (img.px.length / 3) };
}

module.exports = {
  root,
  webDir,
  PHONE,
  loadDriver,
  findChromium,
  serve,
  launch,
  openGame,
  waitStarted,
  frames,
  gameTime,
  waitFrames,
  waitLine,
  readPng,
  look,
};
