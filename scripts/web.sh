#!/usr/bin/env bash
# The browser build.
#   ./scripts/web.sh build   set up (./scripts/setup.sh --web), build the `web` preset and lay
#                            out build/web/: the page with its .js, .wasm and content data, and
#                            node/runner.js, the same runner headless for node; prints what a
#                            phone downloads
#   ./scripts/web.sh serve [--port P] [--host ADDR]
#                            serve build/web on 127.0.0.1:8080 (or port P); --host 0.0.0.0 (or
#                            the machine's address) opens it to the network, for a phone on
#                            the same network
#   ./scripts/web.sh test    the page in headless Chromium, as a phone (build first)
#   ./scripts/web.sh bench   the game's own work per frame in the browser, one seeded level
# RUNNER_JOBS sets the build's parallelism (default: all cores); RUNNER_CMAKE_ARGS adds
# options to the configure.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "web: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

# What the build and its tests need, each said by name when it is missing.
check_tools() {
  local missing=()
  command -v emcmake >/dev/null || missing+=("emcmake (Debian package emscripten)")
  command -v node >/dev/null || missing+=("node (Debian package nodejs)")
  [ -x /usr/bin/chromium ] || missing+=("/usr/bin/chromium (Debian package chromium)")
  local npm
  npm=$(./scripts/web-deps.sh --npm)
  [ -f "$npm/node_modules/playwright-core/package.json" ] ||
    missing+=("the browser test's driver playwright-core (npm) in $npm")
  if ((${#missing[@]})); then
    for m in "${missing[@]}"; do say "missing: $m"; done
    fail "run ./scripts/setup.sh --web (as root or with sudo) to install them"
  fi
}

build() {
  ./scripts/setup.sh --web
  check_tools
  local prefix jobs=${RUNNER_JOBS:-$(nproc)}
  prefix=$(./scripts/web-deps.sh --prefix)
  [ -f "$prefix/.complete" ] || fail "the libraries are not built in $prefix"
  export RUNNER_WEB_PREFIX=$prefix NODE_PATH=/usr/share/nodejs
  # emscripten's own prebuilt system libraries live in its default cache.
  unset EM_CACHE
  # shellcheck disable=SC2086 # the options are words
  cmake --preset web ${RUNNER_CMAKE_ARGS:-} >/dev/null
  cmake --build build/web-tree -j "$jobs" --target runner_page runner_node
  ./scripts/web-package.sh build/web-tree build/web
}

# The test driver's folder, for NODE_PATH (it lives in a cache outside the clone).
driver_path() {
  check_tools
  echo "$(./scripts/web-deps.sh --npm)/node_modules"
}

case ${1:-} in
  build) build ;;
  serve)
    shift
    [ -f build/web/index.html ] || fail "build/web/index.html is missing: run ./scripts/web.sh build"
    exec node web/serve.mjs build/web "$@"
    ;;
  test)
    shift
    NODE_PATH="$(driver_path)" exec node --test --test-concurrency=1 tests/web/serve.test.js \
      tests/web/package.test.js tests/web/page.test.js "$@"
    ;;
  bench)
    shift
    NODE_PATH="$(driver_path)" exec node tests/web/bench.js "$@"
    ;;
  *)
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
