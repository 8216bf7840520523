#!/usr/bin/env bash
# Set up, build and run every test suite. PRESET picks the build (dev by default);
# RUNNER_CMAKE_ARGS adds options to its configure (CI leaves the benchmarks out of one).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
preset="${PRESET:-dev}"
# shellcheck disable=SC2086 # the options are words
cmake --preset "$preset" ${RUNNER_CMAKE_ARGS:-} >/dev/null
cmake --build build/"$preset" -j "$(nproc)"
ctest --test-dir build/"$preset" -j "$(nproc)" --output-on-failure
