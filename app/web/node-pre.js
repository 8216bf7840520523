// Node 20 has a fetch of its own, which emscripten 3.1.6's loader then uses to read the
// .wasm file, and fails on a file path: without it the loader reads the file directly.
if (typeof process === 'object' && typeof globalThis.fetch === 'function') delete globalThis.fetch;
