#!/usr/bin/env bash
# Set up, build and run the game. Without a display it runs headless with the bot.
# With --web: build the browser build and serve it (the rest goes to web.sh serve:
# --port P, --host ADDR).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --web ]; then
  shift
  ./scripts/web.sh build
  exec ./scripts/web.sh serve "$@"
fi
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build build/release --target runner -j "$(nproc)"
# The runner picks the back end itself and says so when it falls back to headless.
exec build/release/app/runner "$@"
