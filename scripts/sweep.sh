#!/usr/bin/env bash
# One authored field swept over a few values: for each value, LEVELS seeded levels spread over
# JOBS runners with --set, and one row of a table with the win share and the level times.
#   scripts/sweep.sh OBJECT:TYPE.FIELD VALUE...
#   e.g. scripts/sweep.sh Rig/Player:game.PlayerEnergy.fullDepletionDuration 5 6 7 8 9
# Settings (environment): RUNNER (build/release/app/runner), SEED (1000), LEVELS (1000),
# JOBS (4), BOT (steer), DATA (a fresh temporary directory; each value's report is kept there).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ] || [[ "$1" != *:*.* ]]; then
  echo "usage: scripts/sweep.sh OBJECT:TYPE.FIELD VALUE..." >&2
  exit 2
fi
field=$1
shift
runner=${RUNNER:-build/release/app/runner}
seed=${SEED:-1000}
levels=${LEVELS:-1000}
jobs=${JOBS:-4}
bot=${BOT:-steer}
data=${DATA:-$(mktemp -d /tmp/sweep.XXXXXX)}
mkdir -p "$data"
if [ ! -x "$runner" ]; then
  echo "sweep: no runner at $runner (cmake --preset release && cmake --build build/release --target runner)" >&2
  exit 2
fi

echo "${field#*:}, ${levels} levels (seeds ${seed} to $((seed + levels - 1))), bot ${bot}:"
echo
echo "| value | won | grabbed | lost | wins | median time (p10 to p90) |"
echo "|---|---|---|---|---|---|"
n=0
for value in "$@"; do
  n=$((n + 1))
  dir="$data/$n"
  out=$("$runner" --headless --seed "$seed" --levels "$levels" --jobs "$jobs" --bot "$bot" \
    --set "$field=$value" --data-dir "$dir" --report "$dir.json" 2>"$dir.err") || {
    echo "sweep: the run with $value failed:" >&2
    cat "$dir.err" >&2
    exit 1
  }
  totals=$(printf '%s\n' "$out" | tail -n 1)
  # totals: N levels, W won, G grabbed, L lost, wins P %, time median M s (p10 A, p90 B)
  row=$(printf '%s\n' "$totals" | sed -E 's/^totals: [0-9]+ levels, ([0-9]+) won, ([0-9]+) grabbed, ([0-9]+) lost, wins ([0-9.]+) %, time median ([0-9.-]+) s \(p10 ([0-9.-]+), p90 ([0-9.-]+)\)$/\1 | \2 | \3 | \4 % | \5 s (\6 to \7)/')
  if [ "$row" = "$totals" ]; then
    echo "sweep: the run with $value ended with an unexpected line: $totals" >&2
    exit 1
  fi
  echo "| $value | $row |"
done
echo
echo "(reports in $data)"
