#!/usr/bin/env bash
# Set up, build and run the game. Without a display it runs headless with the bot.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build build/release --target runner -j "$(nproc)"
args=("$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]:-} " != *" --headless "* ]]; then
  args+=(--headless)
fi
exec build/release/app/runner "${args[@]}"
