#!/usr/bin/env bash
# Seeded headless runs of the browser build's runner under node against the native runner,
# byte for byte: standard output, the report, prefs.json, save.dat, notifications.json and
# analytics.jsonl, with the wall clock fixed by --now; and --jobs refused by the node runner.
#   tests/web/compare.sh [--native RUNNER] [--node RUNNER.JS] [--seeds "S ..."] [--levels "N ..."]
# Defaults: build/release/app/runner (else build/dev/app/runner), build/web/node/runner.js,
# seeds 1 7 42 1234 99999, levels 1 4 12. Both runs of a case use the same relative paths, each in a
# folder of its own, so their options and files name the same paths.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=""
node_runner=$root/build/web/node/runner.js
seeds="1 7 42 1234 99999"
levels="1 4 12"
now="2027-01-01 09:30:00"
while [ $# -gt 0 ]; do
  case $1 in
    --native) native=$2; shift 2 ;;
    --node) node_runner=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    *) echo "compare: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$native" ]; then
  for candidate in "$root/build/release/app/runner" "$root/build/dev/app/runner"; do
    [ -x "$candidate" ] && { native=$candidate; break; }
  done
fi
[ -n "$native" ] && [ -x "$native" ] || { echo "compare: no native runner (build the release or dev preset, or give --native)" >&2; exit 1; }
[ -f "$node_runner" ] || { echo "compare: no $node_runner (./scripts/web.sh build)" >&2; exit 1; }
native=$(cd "$(dirname "$native")" && pwd)/$(basename "$native")
node_runner=$(cd "$(dirname "$node_runner")" && pwd)/$(basename "$node_runner")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same local time on both sides (--now is read in it), and the same date format (the
# reminders' dates are stored in the locale's; the browser build has only the C locale).
export TZ=UTC LC_ALL=C
files=(stdout report.json data/prefs.json data/save.dat data/notifications.json data/analytics.jsonl)
passed=0 failed=0
for seed in $seeds; do
  for n in $levels; do
    case_dir=$work/seed$seed-levels$n
    args=(--headless --seed "$seed" --levels "$n" --report report.json --data-dir data --now "$now")
    ok=1
    for side in native node; do
      mkdir -p "$case_dir/$side"
      if [ $side = native ]; then
        (cd "$case_dir/$side" && "$native" "${args[@]}" >stdout 2>stderr) || ok=0
      else
        (cd "$case_dir/$side" && node "$node_runner" "${args[@]}" >stdout 2>stderr) || ok=0
      fi
    done
    if ((ok == 0)); then
      echo "FAIL seed $seed, $n levels: a runner failed"
      tail -3 "$case_dir"/*/stderr
    else
      for f in "${files[@]}"; do
        if [ ! -f "$case_dir/native/$f" ]; then
          echo "FAIL seed $seed, $n levels: the native run wrote no $f"
          ok=0
        elif ! cmp -s "$case_dir/native/$f" "$case_dir/node/$f"; then
          echo "FAIL seed $seed, $n levels: $f differs"
          diff <(cat -v "$case_dir/native/$f") <(cat -v "$case_dir/node/$f") | head -6 || true
          ok=0
        fi
      done
    fi
    if ((ok)); then
      echo "ok   seed $seed, $n levels: ${#files[@]} files the same"
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
  done
done
# The web build runs on one thread: --jobs is refused, saying so, before anything is written.
mkdir -p "$work/jobs"
status=0
(cd "$work/jobs" && node "$node_runner" --headless --levels 4 --jobs 2 --data-dir data >stdout 2>stderr) || status=$?
if [ "$status" -eq 2 ] && grep -q -- "--jobs is not available in the web build" "$work/jobs/stderr" &&
  [ ! -e "$work/jobs/data" ]; then
  echo "ok   --jobs refused"
  passed=$((passed + 1))
else
  echo "FAIL --jobs: exit status $status, $(head -1 "$work/jobs/stderr")"
  failed=$((failed + 1))
fi
echo "compare: $passed passed, $failed failed"
((failed == 0))
