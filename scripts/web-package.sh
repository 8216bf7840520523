#!/usr/bin/env bash
# Lays out what the browser build serves, from a built `web` tree:
#   web-package.sh TREE OUT
# OUT/index.html, sw.js and the hashed runner.*.js, runner.*.wasm, runner.*.data (the content,
# its scenes and templates baked into content.bake in place of their JSON, and the fonts,
# preloaded into the page's file system), page, manifest and icons, each with a
# .gz copy; and OUT/node/runner.js + runner.wasm (the headless runner for node, which reads
# the real file system). OUT is laid out anew each time.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: web-package.sh TREE OUT}
out=${2:?usage: web-package.sh TREE OUT}

# The page's files under their content's hash, each with a gzip copy, the page, its
# manifest, icons and service worker (web/package.mjs); it prints what a phone downloads.
page_files() {
  node web/package.mjs --game "$tree/app/page" --out "$out" --icons "$tree/icons"
}

node_files() {
  mkdir -p "$out/node"
  cp "$tree/app/node/runner.js" "$tree/app/node/runner.wasm" "$out/node/"
}

rm -rf "$out"
mkdir -p "$out"
node_files
page_files
echo "web: built $out/index.html and $out/node/runner.js" >&2
