#!/usr/bin/env bash
# Set up, build and run every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
preset="${PRESET:-dev}"
cmake --preset "$preset" >/dev/null
cmake --build build/"$preset" -j "$(nproc)"
ctest --test-dir build/"$preset" -j "$(nproc)" --output-on-failure
