// Prepended to the node runner (build/web/node/runner.js).
// Node 20 has a fetch of its own, which emscripten 3.1.6's loader then uses to read the
// .wasm file, and fails on a file path: without it the loader reads the file directly.
if (typeof process === 'object' && typeof globalThis.fetch === 'function') delete globalThis.fetch;
// The process's environment, as the native runner has it (HOME, XDG_DATA_HOME and
// RUNNER_CONTENT_DIR decide where files go), in place of emscripten's made-up one.
var Module = typeof Module !== 'undefined' ? Module : {};
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  for (var name in process.env) ENV[name] = process.env[name];
}]);
