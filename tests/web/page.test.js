// The game in headless Chromium, as a phone opens it: a 19.5:9 screen with touch. The start
// screen draws, a tap starts the level, a drag steers, the level reaches its end screen,
// the stored level survives a reload, a hidden page runs no game time, a second tab keeps
// nothing, a lost WebGL context comes back, refused options are shown, and after a first
// visit the game starts with the network gone. Screenshots go to build/web-test/.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const s = require("./support.js");

const shots = process.env.RUNNER_WEB_SHOTS || path.join(s.root, "build", "web-test");
const SKY = [158, 204, 247]; // the scene's sky (0.62, 0.8, 0.97)
const SEED = 5;

let driver;
let site;
let browser;

before(async () => {
  driver = s.loadDriver();
  s.findChromium();
  fs.rmSync(shots, { recursive: true, force: true });
  fs.mkdirSync(shots, { recursive: true });
  site = await s.serve();
  browser = await s.launch(driver);
});

after(async () => {
  if (browser) await browser.close();
  if (site) await site.close();
});

async function shot(page, name) {
  const file = path.join(shots, name + ".png");
  const png = await page.screenshot({ path: file });
  return s.readPng(png);
}

const game = (query = "") => site.url + "index.html" + query;

// Opens the game, runs `body` with it, and closes it whatever happens (an open page holds
// the stored progress's lock, which the next test's page would miss).
async function withGame(query, body, options) {
  return withPage(game(query), body, options);
}

async function withPage(url, body, options) {
  const page = await s.openGame(browser.context, url, options);
  try {
    return await body(page);
  } finally {
    await page.close();
  }
}

// Headless Chromium shows every tab, so the page is told it is hidden the way the browser
// tells it: the document's visibility changes and its event fires (SDL hears it too).
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// Touch through the browser's own touch events, as a finger gives them.
async function drag(page, from, to, steps = 12) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(p) });
    await page.waitForTimeout(34); // about one game frame each
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

test("the start screen fills the phone's screen, sharp, in the game's colours; a tap starts, a drag steers", async () => {
  await withGame(`?seed=${SEED}`, async (page) => {
    assert.equal(await page.evaluate(() => runnerPage.state), "running", page.lines.join("\n"));
    // The fade from black is over after a second or two of frames.
    await s.waitFrames(page, 75);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return {
        w: c.width,
        h: c.height,
        cssW: c.clientWidth,
        cssH: c.clientHeight,
        scrollable: document.scrollingElement.scrollHeight > innerHeight,
      };
    });
    assert.equal(canvas.cssW, s.PHONE.width);
    assert.equal(canvas.cssH, s.PHONE.height);
    assert.equal(canvas.w, s.PHONE.width * s.PHONE.scale, "the canvas has a pixel for each device pixel");
    assert.equal(canvas.h, s.PHONE.height * s.PHONE.scale);
    assert.equal(canvas.scrollable, false);
    const img = await shot(page, "1-start-screen");
    assert.ok(img.height > img.width, "portrait");
    const seen = s.look(img, SKY);
    assert.ok(seen.colours > 40, `a drawn scene, not a blank page (${seen.colours} colours)`);
    assert.ok(seen.share > 0.05, `the game's sky shows (${(seen.share * 100).toFixed(1)} % of the screen)`);
    // Filled to the top edge: no letterbox bar above the sky on a 19.5:9 phone.
    const top = img.at(img.width >> 1, 2);
    assert.ok(top[0] + top[1] + top[2] > 300, `the sky reaches the top edge (${top})`);

    // A tap starts the level; a drag then moves the creature sideways.
    assert.ok(!page.lines.some((l) => /LevelStarted/.test(l)), "nothing started before the tap");
    await page.touchscreen.tap(s.PHONE.width / 2, s.PHONE.height * 0.6);
    await s.waitLine(page, /LevelStarted Event!/, 20000);
    await s.waitFrames(page, 20);
    const x0 = await page.evaluate(() => runnerPage.objectX("Player"));
    assert.ok(Number.isFinite(x0), "the creature is there");
    await drag(page, { x: s.PHONE.width * 0.3, y: s.PHONE.height * 0.7 }, { x: s.PHONE.width * 0.8, y: s.PHONE.height * 0.7 });
    await s.waitFrames(page, 10);
    const x1 = await page.evaluate(() => runnerPage.objectX("Player"));
    await shot(page, "2-after-drag");
    assert.ok(Math.abs(x1 - x0) > 0.3, `the creature moved sideways (${x0} to ${x1})`);
  });
});

// The browser's vibration, counted (headless Chromium has no motor, and no tap has
// activated the page in a bot's run).
const countVibrations = () => {
  window.vibrations = [];
  Object.defineProperty(navigator, "vibrate", { configurable: true, value: (ms) => window.vibrations.push(ms) });
  Object.defineProperty(navigator, "userActivation", { configurable: true, value: { hasBeenActive: true } });
};

test("turned to landscape the game keeps its portrait shape between bars, and comes back filled", async () => {
  await withGame(`?seed=${SEED}`, async (page) => {
    await s.waitFrames(page, 60);
    const black = (p) => p[0] + p[1] + p[2] < 30;
    await page.setViewportSize({ width: s.PHONE.height, height: s.PHONE.width });
    await s.waitFrames(page, 10);
    const wide = await shot(page, "7-landscape");
    assert.ok(wide.width > wide.height);
    assert.ok(black(wide.at(4, wide.height >> 1)) && black(wide.at(wide.width - 5, wide.height >> 1)), "bars at the sides");
    assert.ok(!black(wide.at(wide.width >> 1, 4)), "the game in the middle, full height");
    // Narrower than 9:21: bars above and below.
    await page.setViewportSize({ width: 340, height: 850 });
    await s.waitFrames(page, 10);
    const narrow = await shot(page, "8-narrower-than-9-21");
    assert.ok(black(narrow.at(narrow.width >> 1, 2)), "a bar above");
    await page.setViewportSize({ width: s.PHONE.width, height: s.PHONE.height });
    await s.waitFrames(page, 10);
    const back = await shot(page, "9-portrait-again");
    assert.ok(!black(back.at(back.width >> 1, 2)), "filled to the top again");
  });
});

test("the mouse plays as on the desktop: a click starts, a held drag steers", async () => {
  await withGame(`?seed=${SEED}`, async (page) => {
    await s.waitFrames(page, 75);
    await page.mouse.click(s.PHONE.width / 2, s.PHONE.height * 0.6);
    await s.waitLine(page, /LevelStarted Event!/, 20000);
    await s.waitFrames(page, 20);
    const x0 = await page.evaluate(() => runnerPage.objectX("Player"));
    await page.mouse.move(s.PHONE.width * 0.7, s.PHONE.height * 0.7);
    await page.mouse.down();
    for (let i = 1; i <= 12; i++) {
      await page.mouse.move(s.PHONE.width * (0.7 - (0.5 * i) / 12), s.PHONE.height * 0.7);
      await page.waitForTimeout(34);
    }
    await page.mouse.up();
    await s.waitFrames(page, 10);
    const x1 = await page.evaluate(() => runnerPage.objectX("Player"));
    assert.ok(Math.abs(x1 - x0) > 0.3, `the creature moved sideways (${x0} to ${x1})`);
  });
});

test("a seeded level played by the bot reaches its end screen, and a reload keeps the stored level", async () => {
  await withGame(`?seed=${SEED}&bot=steer&levels=1`, async (page) => {
    await page.waitForFunction(() => runnerPage.state !== "running", null, { timeout: 240000 });
    assert.equal(await page.evaluate(() => runnerPage.state), "ended", page.lines.slice(-20).join("\n"));
    await shot(page, "3-end-screen");
    // The same summary as the native runner's for this seed.
    assert.ok(page.lines.some((l) => new RegExp(`^seed ${SEED}: 1 level played`).test(l)), page.lines.slice(-10).join("\n"));
    const stored = page.lines.find((l) => /^stored level /.test(l));
    assert.ok(stored, "the summary names the stored level");
    const level = Number(/^stored level (\d+)/.exec(stored)[1]);
    assert.ok(level >= 1, stored);
    // Pick-ups on the way shook the phone for the game's 40 ms each.
    const vibrations = await page.evaluate(() => window.vibrations);
    assert.ok(vibrations.length > 0 && vibrations.every((ms) => ms === 40), JSON.stringify(vibrations));
    // The written files reach IndexedDB before the page goes.
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(() => runnerPage.persistFailures), 0);

    await page.goto(game(`?seed=${SEED}`));
    await s.waitStarted(page);
    const prefs = await page.evaluate(() => JSON.parse(new TextDecoder().decode(Module.FS.readFile("/data/prefs.json"))));
    assert.equal(prefs.Level, level, "the stored level came back from IndexedDB: " + JSON.stringify(prefs));
    const files = await page.evaluate(() => Module.FS.readdir("/data"));
    for (const f of ["prefs.json", "save.dat", "notifications.json", "analytics.jsonl", "runner.log"])
      assert.ok(files.includes(f), `${f} was kept (${files.join(", ")})`);
    await s.waitFrames(page, 30);
    await shot(page, "4-reloaded");
  }, { before: countVibrations });
});

test("a hidden page runs no frames and no game time; shown again it goes on", async () => {
  await withGame(`?seed=${SEED}`, async (page) => {
    await s.waitFrames(page, 10);
    await setHidden(page, true);
    const f0 = await s.frames(page);
    const t0 = await s.gameTime(page);
    await page.waitForTimeout(1500);
    assert.equal(await s.frames(page), f0, "no frames while hidden");
    assert.equal(await s.gameTime(page), t0, "no game time while hidden");
    await setHidden(page, false);
    await s.waitFrames(page, 5);
    const t1 = await s.gameTime(page);
    assert.ok(t1 - t0 < 1.0, `the time away is not game time (${(t1 - t0).toFixed(2)} s after 1.5 s away)`);
  });
});

test("files that cannot be kept in IndexedDB are reported once, on the page and in the log", async () => {
  await withGame(`?seed=${SEED}`, async (page) => {
    await s.waitFrames(page, 10);
    await page.waitForFunction(() => !runnerPage.flushing());
    // From now on every IndexedDB transaction fails (the storage was taken away).
    await page.evaluate(() => {
      IDBDatabase.prototype.transaction = () => {
        throw new DOMException("the storage was cleared", "InvalidStateError");
      };
    });
    // Each pause writes the stored settings, and each write is flushed.
    for (let i = 0; i < 3; i++) {
      await setHidden(page, true);
      await page.waitForTimeout(200);
      await setHidden(page, false);
      await s.waitFrames(page, 3);
    }
    const failures = await page.evaluate(() => runnerPage.persistFailures);
    assert.ok(failures >= 2, `every flush failed (${failures}): ` + JSON.stringify(await page.evaluate(() => runnerPage.notices)) + page.lines.slice(-8).join("\n"));
    const notices = await page.evaluate(() => runnerPage.notices.filter((n) => /could not be stored/.test(n)));
    assert.equal(notices.length, 1, JSON.stringify(notices));
    assert.match(notices[0], /the storage was cleared/);
    const logged = page.lines.filter((l) => /could not be kept in the browser's storage/.test(l));
    assert.equal(logged.length, 1, logged.join("\n"));
  });
});

test("a second tab plays but keeps nothing, and says so", async () => {
  await withGame("", async (first) => {
    await withGame("", async (second) => {
      assert.equal(await first.evaluate(() => runnerPage.writable), true);
      assert.equal(await second.evaluate(() => runnerPage.writable), false);
      const notice = await second.evaluate(() => document.getElementById("notice").textContent);
      assert.match(notice, /another tab/);
      await s.waitFrames(second, 5);
    });
  });
});

test("a lost WebGL context is given back and the game draws on", async () => {
  await withGame(`?seed=${SEED}`, async (page) => {
    await s.waitFrames(page, 60);
    await page.evaluate(() => {
      const gl = document.getElementById("canvas").getContext("webgl2");
      window.loseContext = gl.getExtension("WEBGL_lose_context");
      window.loseContext.loseContext();
    });
    await page.waitForTimeout(300);
    await page.evaluate(() => window.loseContext.restoreContext());
    await s.waitFrames(page, 30);
    const img = await shot(page, "5-context-restored");
    const seen = s.look(img, SKY);
    assert.ok(seen.colours > 40 && seen.share > 0.05, `the scene is drawn again (${seen.colours} colours)`);
    assert.ok(!page.lines.some((l) => /could not be restored/.test(l)), page.lines.slice(-10).join("\n"));
  });
});

test("options in the address reach the runner, URL-encoded and repeated, and a frames run ends", async () => {
  await withGame(`?seed=${SEED}&no-bot&frames=30&console=sum%202%203&console=sum+10+20`, async (page) => {
    await page.waitForFunction(() => runnerPage.state !== "running", null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => runnerPage.state), "ended", page.lines.slice(-10).join("\n"));
    const sums = page.lines.filter((l) => /SUM:/.test(l));
    assert.equal(sums.length, 2, sums.join("\n"));
    assert.match(sums[0], /2\+3=5/);
    assert.match(sums[1], /10\+20=30/);
    assert.ok(page.lines.some((l) => /^frames=30 /.test(l)), "the summary went to the console");
    // The frames stopped with the run.
    const f = await s.frames(page);
    await page.waitForTimeout(500);
    assert.equal(await s.frames(page), f);
  });
});

test("options the runner refuses are shown on the page in its own words", async () => {
  const cases = [
    ["?jobs=2", /unknown argument "--jobs"/],
    ["?seed=five", /--seed needs a whole number, not "five"/],
    ["?bot=fly", /--bot needs steer or idle, not "fly"/],
  ];
  for (const [query, want] of cases) {
    await withGame(query, async (page) => {
      assert.equal(await page.evaluate(() => runnerPage.state), "failed", query);
      const text = await page.evaluate(() => document.getElementById("message").textContent);
      assert.match(text, want, query);
    });
  }
});

test("a browser without WebGL 2, or files that do not arrive, get a message, not a blank page", async () => {
  const noWebGL2 = () => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : real.call(this, kind, ...rest);
    };
  };
  await withGame(`?seed=${SEED}`, async (page) => {
    assert.equal(await page.evaluate(() => runnerPage.state), "failed");
    assert.match(await page.evaluate(() => document.getElementById("message").textContent), /needs WebGL 2/);
  }, { before: noWebGL2 });

  // A site of its own (no worker has kept its files) whose game code does not arrive.
  const own = await s.serve();
  try {
    const page = await browser.context.newPage();
    try {
      await page.route(/runner\.[0-9a-f]+\.wasm$/, (route) => route.abort("connectionreset"));
      await page.goto(own.url + "index.html");
      await s.waitStarted(page);
      const text = await page.evaluate(() => document.getElementById("message").textContent);
      assert.match(text, /files could not be loaded/);
      assert.match(text, /runner\.wasm/);
    } finally {
      await page.close();
    }
  } finally {
    await own.close();
  }
});

test("stored progress that cannot be read is shown, and the game does not start over it", async () => {
  // A browser whose IndexedDB fails to open (damaged, or switched off by a policy).
  const broken = () =>
    Object.defineProperty(window, "indexedDB", {
      configurable: true,
      get: () => ({
        open() {
          const request = {};
          setTimeout(() => {
            request.error = new DOMException("the database is damaged", "UnknownError");
            // The browser's own order: the failed request's error, with no database.
            if (request.onerror) request.onerror({ preventDefault() {}, target: request });
          });
          return request;
        },
      }),
    });
  await withGame(`?seed=${SEED}`, async (page) => {
    assert.equal(await page.evaluate(() => runnerPage.state), "failed");
    const text = await page.evaluate(() => document.getElementById("message").textContent);
    assert.match(text, /Stored progress could not be read/);
    await page.waitForTimeout(1000);
    assert.ok(!page.lines.some((l) => /Run started/.test(l)), "the game never started: " + page.lines.join("\n"));
  }, { before: broken });
});

async function controlled(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r));
  });
}

test("after a first visit the game starts with the network gone", async () => {
  await withGame(`?seed=${SEED}`, async (page) => {
    await controlled(page); // the worker keeps every file before it takes over
    await site.close();
    site = null;
    await page.reload();
    await s.waitStarted(page);
    assert.equal(await page.evaluate(() => runnerPage.state), "running", page.lines.slice(-10).join("\n"));
    await s.waitFrames(page, 30);
    const img = await shot(page, "6-offline");
    assert.ok(s.look(img, SKY).share > 0.05, "the game draws offline");
  });
});

test("a new build replaces the kept one on the next visit", async () => {
  // A site of its own, whose files are replaced by another build between two visits.
  const tmp = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "runner-web-site-"));
  const served = path.join(tmp, "site");
  fs.cpSync(s.webDir, served, { recursive: true, filter: (f) => !f.includes(`${path.sep}node`) });
  const own = await s.serve(served);
  const url = own.url + `index.html?seed=${SEED}`;
  try {
    const first = await withPage(url, async (page) => {
      await controlled(page);
      return page.evaluate(() => RUNNER_BUILD.id);
    });
    // The next build: the same game with a page that differs by a line.
    const web = path.join(tmp, "web");
    fs.cpSync(path.join(s.root, "web"), web, { recursive: true });
    fs.appendFileSync(path.join(web, "page.js"), "// the next build\n");
    require("node:child_process").execFileSync(process.execPath, [
      path.join(web, "package.mjs"),
      "--game", path.join(s.root, "build", "web-tree", "app", "page"),
      "--out", served,
      "--scene", path.join(s.root, "content", "scenes", "main.json"),
      "--icons", path.join(s.root, "build", "web-tree", "icons"),
    ]);
    const second = await withPage(url, (page) => page.evaluate(() => RUNNER_BUILD.id));
    assert.notEqual(second, first, "the next visit shows the new build");
    // Its worker keeps the whole new build, in a cache of its own: no file of one build is
    // ever served with another's.
    const expected = ["", "index.html", ...fs.readdirSync(served).filter((f) => /\.[0-9a-f]{12}\./.test(f) && !f.endsWith(".gz"))];
    const expectedCount = expected.length;
    const kept = await withPage(url, async (page) => {
      const name = "runner-" + second;
      const until = Date.now() + 60000;
      let files = [];
      while (Date.now() < until) {
        files = await page.evaluate(async (n) => {
          if (!(await caches.has(n))) return [];
          return (await (await caches.open(n)).keys()).map((r) => new URL(r.url).pathname.slice(1));
        }, name);
        if (files.length >= expectedCount) break;
        await page.waitForTimeout(250);
      }
      return files;
    });
    assert.deepEqual([...kept].sort(), expected.sort(), "the new build's worker keeps every file of the new build");
  } finally {
    await own.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});
