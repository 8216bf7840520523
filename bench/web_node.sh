#!/usr/bin/env bash
# The browser build's runner (wasm, under node) against the native runner on one seeded level,
# headless: the best of several runs of each, as whole processes. A run of one frame measures
# each side's start (node's start-up and wasm compile, the content load), so the level's own
# time is shown apart from it. A script, not a Google Benchmark program: the wasm side runs in
# node, which a native benchmark can only time as a process.
#   bench/web_node.sh [--native RUNNER] [--node RUNNER.JS] [--seed S] [--levels N] [--runs N]
# Defaults: build/release/app/runner, build/web/node/runner.js, seed 42, one level, 5 runs (a
# level takes a few hundredths of a second natively: more levels give a steadier ratio).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/release/app/runner
node_runner=$root/build/web/node/runner.js
seed=42
levels=1
runs=5
while [ $# -gt 0 ]; do
  case $1 in
    --native) native=$2; shift 2 ;;
    --node) node_runner=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "web_node: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$native" ] || { echo "web_node: no native runner $native (cmake --preset release)" >&2; exit 1; }
[ -f "$node_runner" ] || { echo "web_node: no $node_runner (./scripts/web.sh build)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall time in seconds of `runs` runs of the command, each with a fresh data directory.
best() {
  local best_ns="" i start end
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    start=$(date +%s%N)
    "$@" --data-dir "$work/data" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    end=$(date +%s%N)
    if [ -z "$best_ns" ] || ((end - start < best_ns)); then best_ns=$((end - start)); fi
  done
  echo "$best_ns"
}

level=(--headless --seed "$seed" --levels "$levels" --now "2027-01-01 09:30:00")
start=(--headless --seed "$seed" --frames 1)
n_whole=$(best "$native" "${level[@]}")
frames=$(sed -n 's/^frames=\([0-9]*\).*/\1/p' "$work/out")
n_start=$(best "$native" "${start[@]}")
w_whole=$(best node "$node_runner" "${level[@]}")
w_start=$(best node "$node_runner" "${start[@]}")

awk -v nw="$n_whole" -v ns="$n_start" -v ww="$w_whole" -v ws="$w_start" -v seed="$seed" \
  -v runs="$runs" -v frames="$frames" -v levels="$levels" 'BEGIN {
  printf "web_node: seed %d, %d level(s) (%d frames), best of %d runs\n", seed, levels, frames, runs
  printf "%-16s %12s %14s %12s %14s\n", "", "whole run", "start (1 fr.)", "the levels", "per frame"
  printf "%-16s %10.3f s %12.3f s %10.3f s %11.1f us\n", "native", nw / 1e9, ns / 1e9, (nw - ns) / 1e9, (nw - ns) / 1e3 / frames
  printf "%-16s %10.3f s %12.3f s %10.3f s %11.1f us\n", "node (wasm)", ww / 1e9, ws / 1e9, (ww - ws) / 1e9, (ww - ws) / 1e3 / frames
  printf "%-16s %12.2f %14.2f %12.2f\n", "node / native", ww / nw, ws / ns, (ww - ws) / (nw - ns)
}'
