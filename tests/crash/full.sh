#!/usr/bin/env bash
# The full crash run: a thousand kills (or $CRASH_KILLS) per kind of file, then the full-disk
# and vanishing-directory tests. Prints one "crash:" line per kind. Builds the preset first
# ($PRESET, dev by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
preset="${PRESET:-dev}"
cmake --preset "$preset" >/dev/null
cmake --build build/"$preset" -j 3 --target test_crash savetool
CRASH_KILLS="${CRASH_KILLS:-1000}" build/"$preset"/tests/crash/test_crash | tee /tmp/crash-full.$$ | grep -E '^(crash:|\[  (PASSED|FAILED)|.*Failure)'
rm -f /tmp/crash-full.$$
