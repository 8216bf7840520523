#!/usr/bin/env bash
# Set up, build and run the game. Without a display it runs headless with the bot.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build build/release --target runner -j "$(nproc)"
# The runner picks the back end itself and says so when it falls back to headless.
exec build/release/app/runner "$@"
