// The game's own work per frame in the browser: one seeded level played by the bot in
// headless Chromium on a phone-shaped page, each animation callback that ran a game frame
// timed from its start to its end. Prints the mean, the 95th percentile and the worst.
//
//   node tests/web/bench.js [--seed S]    (./scripts/web.sh bench)
"use strict";

const s = require("./support.js");

async function main() {
  const args = process.argv.slice(2);
  let seed = 5;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--seed" && i + 1 < args.length) seed = Number(args[++i]);
    else throw new Error(`unknown argument "${args[i]}" (usage: bench.js [--seed S])`);
  }
  const driver = s.loadDriver();
  const site = await s.serve();
  const browser = await s.launch(driver);
  try {
    const page = await s.openGame(browser.context, `${site.url}index.html?seed=${seed}&bot=steer&levels=1`, {
      measure: true,
    });
    await page.waitForFunction(() => runnerPage.state !== "running", null, { timeout: 300000 });
    const state = await page.evaluate(() => runnerPage.state);
    if (state !== "ended") throw new Error("the level did not end: " + page.lines.slice(-10).join("\n"));
    const times = await page.evaluate(() => runnerPage.frameTimes);
    const numbers = await page.evaluate(() => runnerPage.frameNumbers);
    // The first frames load the scene and compile the shaders: reported, not averaged.
    const warm = 10;
    const steady = times.slice(warm).sort((a, b) => a - b);
    const mean = steady.reduce((n, t) => n + t, 0) / steady.length;
    const p95 = steady[Math.floor(steady.length * 0.95)];
    const worst = steady[steady.length - 1];
    const summary = page.lines.find((l) => /level played/.test(l)) || "";
    console.log(`web bench: seed ${seed}, ${times.length} game frames (${summary.trim()})`);
    console.log(`web bench: first ${warm} frames (loading, shaders): ${times.slice(0, warm).map((t) => t.toFixed(1)).join(" ")} ms`);
    console.log(
      `web bench: the game's own work per frame: mean ${mean.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms, worst ${worst.toFixed(2)} ms` +
        ` (aim: mean < 2 ms, worst < 8 ms)`
    );
    const slowest = times
      .map((t, i) => [t, numbers[i]])
      .slice(warm)
      .sort((a, b) => b[0] - a[0])
      .slice(0, 5)
      .map(([t, n]) => `${t.toFixed(1)} ms (frame ${n})`);
    console.log(`web bench: the slowest frames: ${slowest.join(", ")}`);
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error("web bench: " + e.message);
  process.exit(1);
});
