#!/usr/bin/env bash
# The long soak in a release build: 10,000 levels (or $LEVELS) of the main scene, resident
# memory and the object count printed every 100 levels, failing when resident memory rises
# more than 1 MiB above its figure after the first hundred levels.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build build/release -j 3 --target soak
time build/release/tests/soak/soak --levels "${LEVELS:-10000}" --every 100 --max-growth-kib 1024
