// The page around the game: checks the browser, turns the address's options into the
// runner's arguments, loads the files with a progress bar, keeps the data directory in
// IndexedDB, and tells the game when the page goes away and comes back.
(function () {
  "use strict";

  const build = window.RUNNER_BUILD;
  const DATA_DIR = "/data";
  // The options a page address may set; each is passed to the runner as --NAME.
  const ADDRESS_OPTIONS = ["seed", "bot", "no-bot", "levels", "frames", "now", "console"];
  const SWITCHES = ["no-bot"];

  const el = (id) => document.getElementById(id);
  const loading = el("loading");
  const barFill = el("bar-fill");
  const loadingText = el("loading-text");
  const canvas = el("canvas");

  // What a test or a person following the page can read back.
  const page = (window.runnerPage = {
    state: "loading", // loading, running, ended, failed
    writable: false, // this tab owns the stored progress
    persistFailures: 0,
    flushing: () => store.syncing,
    exitStatus: null,
    notices: [],
    frameTimes: [], // milliseconds of the game's own work, one per game frame (when asked)
    measure: !!window.runnerPageMeasure, // set by the benchmark before the page loads
    // Where the first active object of a tag stands sideways (NaN: none), for a test.
    objectX: (tag) => {
      const bytes = new TextEncoder().encode(tag + "\0");
      const ptr = Module._malloc(bytes.length);
      Module.HEAPU8.set(bytes, ptr);
      const x = Module._runner_page_object_x(ptr);
      Module._free(ptr);
      return x;
    },
  });

  function showMessage(title, detail, lines) {
    page.state = "failed";
    loading.hidden = true;
    const box = el("message");
    box.textContent = "";
    const h = document.createElement("h1");
    h.textContent = title;
    box.appendChild(h);
    if (detail) {
      const p = document.createElement("p");
      p.textContent = detail;
      box.appendChild(p);
    }
    if (lines && lines.length) {
      const pre = document.createElement("pre");
      pre.textContent = lines.join("\n");
      box.appendChild(pre);
    }
    box.hidden = false;
  }

  let noticeTimer = 0;
  function notify(text, sticky) {
    page.notices.push(text);
    const n = el("notice");
    n.textContent = text;
    n.hidden = false;
    clearTimeout(noticeTimer);
    if (!sticky) noticeTimer = setTimeout(() => (n.hidden = true), 6000);
    n.onclick = () => (n.hidden = true);
  }

  function setProgress(fraction, text) {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    barFill.style.width = pct + "%";
    loading.setAttribute("aria-valuenow", String(pct));
    if (text) loadingText.textContent = text;
  }

  // ---- The address's options, as the runner's command line ----------------------------

  // Returns {args} or {error}: a name the page does not pass is refused in the runner's own
  // words, so the page reads as the command line would.
  function addressArguments(search) {
    const args = [];
    const params = new URLSearchParams(search);
    for (const [name, value] of params) {
      if (!ADDRESS_OPTIONS.includes(name)) return { error: 'unknown argument "--' + name + '"' };
      args.push("--" + name);
      // A switch takes no value; one given anyway reaches the runner, which refuses it.
      if (!SWITCHES.includes(name) || value !== "") args.push(value);
    }
    return { args };
  }

  // ---- One tab writes the progress -----------------------------------------------------

  // Resolves true when this tab may write the stored progress: it holds the lock for as long
  // as it is open. A second tab plays on without writing.
  function claimProgress() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        navigator.locks
          .request("runner-progress", { ifAvailable: true }, (lock) => {
            resolve(!!lock);
            return lock ? new Promise(() => {}) : undefined; // held until the tab closes
          })
          .catch(() => resolve(claimByBroadcast()));
      });
    }
    return claimByBroadcast();
  }

  // Without Web Locks (an address that is not a secure context): ask the other tabs.
  function claimByBroadcast() {
    if (!window.BroadcastChannel) return Promise.resolve(true);
    const channel = new BroadcastChannel("runner-progress");
    return new Promise((resolve) => {
      let owner = true;
      channel.onmessage = (e) => {
        if (e.data === "owner") owner = false;
      };
      channel.postMessage("who");
      setTimeout(() => {
        if (owner) {
          channel.onmessage = (e) => {
            if (e.data === "who") channel.postMessage("owner");
          };
        } else {
          channel.close();
        }
        resolve(owner);
      }, 250);
    });
  }

  async function checkPersistence() {
    const told = "runner.persistenceNoticeShown";
    let kept = false;
    try {
      if (navigator.storage && navigator.storage.persist)
        kept = (await navigator.storage.persisted()) || (await navigator.storage.persist());
    } catch (e) {
      kept = false;
    }
    page.persistent = kept;
    if (kept) return;
    try {
      if (localStorage.getItem(told)) return;
      localStorage.setItem(told, "1");
    } catch (e) {
      // No local storage either: say it every time rather than never.
    }
    notify("This browser may clear the game's storage when space runs low: progress may not be kept.");
  }

  // ---- Loading the files ---------------------------------------------------------------

  async function fetchAll(names, onProgress) {
    const total = names.reduce((n, name) => n + build.files[name].size, 0);
    let done = 0;
    onProgress(0);
    const out = {};
    await Promise.all(
      names.map(async (name) => {
        const url = build.files[name].url;
        let response;
        try {
          response = await fetch(url);
        } catch (e) {
          throw new Error(name + ": " + (e && e.message ? e.message : e));
        }
        if (!response.ok) throw new Error(name + ": HTTP " + response.status);
        const chunks = [];
        let size = 0;
        if (response.body && response.body.getReader) {
          const reader = response.body.getReader();
          for (;;) {
            const { done: end, value } = await reader.read();
            if (end) break;
            chunks.push(value);
            size += value.length;
            done += value.length;
            onProgress(Math.min(1, done / total));
          }
        } else {
          const buf = new Uint8Array(await response.arrayBuffer());
          chunks.push(buf);
          size = buf.length;
          done += size;
          onProgress(Math.min(1, done / total));
        }
        if (size !== build.files[name].size)
          throw new Error(name + ": " + size + " bytes arrived, " + build.files[name].size + " expected");
        const whole = new Uint8Array(size);
        let at = 0;
        for (const c of chunks) {
          whole.set(c, at);
          at += c.length;
        }
        out[name] = whole.buffer;
      })
    );
    return out;
  }

  // ---- The stored progress in IndexedDB ------------------------------------------------

  const store = { mounted: false, syncing: false, again: false, reported: false };

  function fsOf() {
    return Module.FS || window.FS;
  }

  // Writes what changed in the data directory to IndexedDB; a write during a flush runs
  // another flush after it, so the last one always lands.
  function persist() {
    if (!page.writable || !store.mounted) return;
    if (store.syncing) {
      store.again = true;
      return;
    }
    store.syncing = true;
    let finished = false;
    const done = (err) => {
      if (finished) return;
      finished = true;
      clearTimeout(watchdog);
      store.syncing = false;
      if (err) persistFailed(err);
      if (store.again) {
        store.again = false;
        persist();
      }
    };
    // A flush that never answers (IndexedDB failing inside its own callbacks) must not stop
    // every later one.
    const watchdog = setTimeout(() => done(new Error("the browser's storage did not answer")), 15000);
    try {
      fsOf().syncfs(false, done);
    } catch (e) {
      // IndexedDB refusing at once (the storage taken away) throws instead of calling back.
      done(e);
    }
  }

  function persistFailed(err) {
    page.persistFailures++;
    if (store.reported) return;
    store.reported = true;
    const why = describe(err);
    notify("Progress could not be stored in this browser: " + why, true);
    if (Module._runner_page_persist_failed) {
      const bytes = new TextEncoder().encode(why + "\0");
      const ptr = Module._malloc(bytes.length);
      Module.HEAPU8.set(bytes, ptr);
      Module._runner_page_persist_failed(ptr);
      Module._free(ptr);
    }
  }

  function describe(err) {
    if (!err) return "unknown error";
    if (err.message) return err.message;
    if (err.errno !== undefined) return "error " + err.errno;
    return String(err);
  }

  // ---- The page's life ---------------------------------------------------------------

  let wakeLock = null;
  async function keepAwake() {
    if (!("wakeLock" in navigator) || document.visibilityState !== "visible") return;
    if (wakeLock || page.state !== "running") return;
    try {
      wakeLock = await navigator.wakeLock.request("screen");
      wakeLock.addEventListener("release", () => (wakeLock = null));
    } catch (e) {
      wakeLock = null; // refused (power saving): the screen may dim, the game goes on
    }
  }

  function sendSafeArea() {
    if (!Module._runner_page_set_safe_insets) return;
    const probe = el("safe-area-probe");
    const s = getComputedStyle(probe);
    const r = window.devicePixelRatio || 1;
    const px = (v) => Math.round((parseFloat(v) || 0) * r);
    Module._runner_page_set_safe_insets(px(s.left), px(s.right), px(s.top), px(s.bottom));
  }

  function watchPage() {
    document.addEventListener("visibilitychange", () => {
      const visible = document.visibilityState === "visible";
      if (page.state === "running" && Module._runner_page_set_visible)
        Module._runner_page_set_visible(visible ? 1 : 0);
      if (visible) keepAwake();
      else persist();
    });
    // A closed tab or a page put in the back-forward cache: what was written goes now.
    window.addEventListener("pagehide", persist);
    document.addEventListener("freeze", persist); // a phone freezing a background tab
    window.addEventListener("resize", sendSafeArea);
    window.addEventListener("orientationchange", sendSafeArea);
    // Lines appended to the logs between whole-file writes are kept every few seconds.
    setInterval(() => {
      if (document.visibilityState === "visible") persist();
    }, 5000);

    canvas.addEventListener(
      "webglcontextlost",
      (e) => {
        e.preventDefault(); // without this the browser never gives the context back
        if (Module._runner_page_context_lost) Module._runner_page_context_lost();
      },
      false
    );
    canvas.addEventListener(
      "webglcontextrestored",
      () => {
        if (Module._runner_page_context_restored) Module._runner_page_context_restored();
      },
      false
    );
    // No long-press menu, no double-tap zoom, no pinch or page scroll on any browser.
    const stop = (e) => e.preventDefault();
    document.addEventListener("contextmenu", stop);
    document.addEventListener("gesturestart", stop);
    document.addEventListener("dblclick", stop);
    document.addEventListener(
      "touchmove",
      (e) => {
        if (!el("message").contains(e.target)) e.preventDefault();
      },
      { passive: false }
    );
  }

  // ---- Start ---------------------------------------------------------------------------

  var Module = (window.Module = {});

  async function start() {
    if (!build) {
      showMessage("The game could not start.", "This page was built without its list of files.");
      return;
    }
    const probe = document.createElement("canvas");
    if (!window.WebAssembly || !probe.getContext("webgl2")) {
      showMessage(
        "This browser cannot show the game.",
        "Body Runner needs WebGL 2 and WebAssembly, which this browser does not offer or has " +
          "switched off. A current Chrome, Firefox, Safari or Edge plays it; on a computer, " +
          "check that hardware acceleration is on."
      );
      return;
    }
    const parsed = addressArguments(location.search);
    if (parsed.error) {
      showMessage("These options cannot be used.", "The address asks for: " + location.search, [
        "runner: " + parsed.error,
        "The address takes " + ADDRESS_OPTIONS.join(", ") + ", e.g. index.html?seed=5&bot=steer&levels=3",
      ]);
      return;
    }

    let files;
    try {
      const [writable, loaded] = await Promise.all([
        claimProgress(),
        fetchAll(["runner.wasm", "runner.data", "runner.js"], (f) => setProgress(f * 0.95)),
      ]);
      page.writable = writable;
      files = loaded;
    } catch (e) {
      showMessage(
        "The game's files could not be loaded.",
        "Check the connection and reload the page. Once loaded, the game also plays offline.",
        [describe(e)]
      );
      return;
    }
    setProgress(0.97, "Starting…");
    if (!page.writable)
      notify(
        "The game is open in another tab: this one plays, but what you do here is not kept.",
        true
      );
    else checkPersistence();

    const errors = [];
    Object.assign(Module, {
      canvas,
      arguments: parsed.args.concat(["--data-dir", DATA_DIR]),
      wasmBinary: files["runner.wasm"],
      getPreloadedPackage: (name) => files["runner.data"],
      locateFile: (name) => (build.files[name] ? build.files[name].url : name),
      print: (line) => console.log(line),
      printErr: (line) => {
        console.log(line);
        if (page.state !== "running" || line.startsWith("runner: ")) errors.push(line);
      },
      preRun: [mountStore],
      onRuntimeInitialized: () => {
        if (page.state === "failed") return;
        page.state = "running";
        loading.hidden = true;
        keepAwake();
      },
      // The game's window is open: it learns the safe area and whether the page is shown.
      runnerAttached: () => {
        sendSafeArea();
        if (document.visibilityState !== "visible") Module._runner_page_set_visible(0);
      },
      // The run's end (a levels or frames run, or options refused before the first frame).
      onRunEnd: (status) => ended(status, errors),
      onExit: (status) => ended(status, errors),
      onAbort: (what) => {
        showMessage("The game stopped.", "Reload the page to play again.", errors.concat([describe(what)]));
      },
      // The game's own work per frame, for the benchmark: only frames the game ran count.
      preMainLoop: () => {
        if (!page.measure) return;
        page.frameBefore = Module._runner_page_frame_count ? Module._runner_page_frame_count() : 0;
        page.frameStart = performance.now();
      },
      postMainLoop: () => {
        if (!page.measure) return;
        const took = performance.now() - page.frameStart;
        const now = Module._runner_page_frame_count ? Module._runner_page_frame_count() : 1;
        if (now !== page.frameBefore) {
          page.frameTimes.push(took);
          page.frameNumbers = page.frameNumbers || [];
          page.frameNumbers.push(now);
        }
      },
      runnerPersist: persist,
    });
    watchPage();

    // Offline play from the second visit on; a page that is not a secure context has none.
    if ("serviceWorker" in navigator && !page.noServiceWorker)
      navigator.serviceWorker.register("sw.js").catch((e) => console.log("no offline copy: " + describe(e)));

    const script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([files["runner.js"]], { type: "text/javascript" }));
    script.onerror = () => showMessage("The game's files could not be loaded.", "runner.js did not run.");
    document.body.appendChild(script);
  }

  // Before main: the stored files are read back from IndexedDB; the game starts only once
  // they are, and not at all if they cannot be (so nothing stored is written over).
  function mountStore() {
    const FS = fsOf();
    const IDBFS = Module.IDBFS || window.IDBFS || (FS.filesystems && FS.filesystems.IDBFS);
    Module.addRunDependency("stored-progress");
    try {
      FS.mkdir(DATA_DIR);
      FS.mount(IDBFS, {}, DATA_DIR);
    } catch (e) {
      showMessage("Stored progress could not be read.", "The game did not start, so nothing stored was changed.", [
        describe(e),
      ]);
      return;
    }
    FS.syncfs(true, (err) => {
      if (err) {
        showMessage(
          "Stored progress could not be read.",
          "The game did not start, so nothing stored was changed. Reload to try again; if it " +
            "keeps failing, the browser's storage for this site may be damaged or switched off.",
          [describe(err)]
        );
        return; // the dependency stays: main never runs
      }
      store.mounted = true;
      Module.removeRunDependency("stored-progress");
    });
  }

  function ended(status, errors) {
    if (page.exitStatus !== null) return;
    page.exitStatus = status;
    persist();
    if (wakeLock) wakeLock.release().catch(() => {});
    if (status === 2) {
      showMessage("These options cannot be used.", "The address asks for: " + location.search, errors);
      return;
    }
    if (status !== 0) {
      showMessage("The game stopped.", "Reload the page to play again.", errors);
      return;
    }
    page.state = "ended";
    notify("The run has ended; its summary is in the browser's console.");
  }

  start();
})();
