#!/usr/bin/env bash
# The browser build.
#   web.sh build                          set up (setup.sh --web), build with emscripten, and
#                                         package build/web/ (hashed names, gzip copies, the
#                                         page, its service worker) plus build/web/node/
#   web.sh serve [--port P] [--host ADDR] serve build/web on 127.0.0.1:8080 (or P); --host
#                                         0.0.0.0 (or the machine's address) opens it to the
#                                         network, for a phone on the same network
#   web.sh test                           the page in headless Chromium (build first)
#   web.sh bench                          the game's own work per frame in the browser
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "web: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

# The test driver lives in a cache outside the clone (scripts/web-deps.sh installs it).
driver_path() {
  local dir
  dir="$(./scripts/web-deps.sh --npm)/node_modules"
  [ -f "$dir/playwright-core/package.json" ] ||
    fail "the browser test's driver playwright-core is missing from $dir: run ./scripts/setup.sh --web"
  command -v chromium >/dev/null 2>&1 ||
    fail "chromium is missing (Debian's chromium package): run ./scripts/setup.sh --web"
  echo "$dir"
}

build() {
  ./scripts/setup.sh --web
  export NODE_PATH=/usr/share/nodejs
  unset EM_CACHE
  RUNNER_WEB_PREFIX="$(./scripts/web-deps.sh --prefix)"
  export RUNNER_WEB_PREFIX
  cmake --preset web >/dev/null
  cmake --build build/web-tree -j "${RUNNER_WEB_JOBS:-$(nproc)}" --target runner_page runner_node
  package
}

# Only what is served goes to build/web: the page's files under their content's hash, each
# with a gzip copy; the node runner beside them in node/.
package() {
  mkdir -p build/web/node
  cp build/web-tree/app/node/runner.js build/web/node/runner.js
  [ -f build/web-tree/app/node/runner.wasm ] && cp build/web-tree/app/node/runner.wasm build/web/node/
  node web/package.mjs --game build/web-tree/app/page --out build/web --icons build/web-tree/icons
}

case ${1:-} in
  build)
    shift
    [ $# -eq 0 ] || fail "usage: web.sh build"
    build
    ;;
  package)
    package
    ;;
  serve)
    shift
    [ -f build/web/index.html ] || fail "build/web/index.html is missing: run ./scripts/web.sh build"
    exec node web/serve.mjs build/web "$@"
    ;;
  test)
    shift
    NODE_PATH="$(driver_path)" exec node --test --test-concurrency=1 tests/web/page.test.js "$@"
    ;;
  bench)
    shift
    NODE_PATH="$(driver_path)" exec node tests/web/bench.js "$@"
    ;;
  *)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
