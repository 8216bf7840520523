#!/usr/bin/env bash
# Lays out what the browser build serves, from a built `web` tree:
#   web-package.sh TREE OUT
# OUT/index.html, runner.js, runner.wasm, runner.data (the content and fonts, preloaded into
# the page's file system), and OUT/node/runner.js + runner.wasm (the headless runner for node,
# which reads the real file system). OUT is laid out anew each time.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: web-package.sh TREE OUT}
out=${2:?usage: web-package.sh TREE OUT}

page_files() {
  local f
  for f in runner.js runner.wasm runner.data; do
    [ -f "$tree/app/page/$f" ] || { echo "web-package: $tree/app/page/$f is missing" >&2; exit 1; }
    cp "$tree/app/page/$f" "$out/$f"
  done
  cp app/web/index.html "$out/index.html"
}

node_files() {
  mkdir -p "$out/node"
  cp "$tree/app/node/runner.js" "$tree/app/node/runner.wasm" "$out/node/"
}

rm -rf "$out"
mkdir -p "$out"
page_files
node_files
echo "web: built $out/index.html and $out/node/runner.js" >&2
