#!/usr/bin/env bash
# The balance simulation's speed: the same seeded levels in one process (--levels N), with
# --jobs 1 and with --jobs J, each REPS times in turn; prints each one's median seconds, levels
# per second and CPU seconds, --jobs 1 over one process (aim: at most 1), the J jobs' speed-up
# over one job (aim: at least 13 with 15 jobs), and whether the reports hold the same levels.
# Settings: RUNNER (the release build's runner), LEVELS, JOBS, REPS, SEED, BOT, DATA.
set -euo pipefail

RUNNER=${RUNNER:-build/release/app/runner}
LEVELS=${LEVELS:-600}
JOBS=${JOBS:-15}
REPS=${REPS:-3}
SEED=${SEED:-1000}
BOT=${BOT:-steer}
DATA=${DATA:-$(mktemp -d)}

[[ -x $RUNNER ]] || { echo "jobs.sh: no runner at $RUNNER (build the release preset)" >&2; exit 2; }

declare -A times cpus
# One timed run: "SECONDS CPU-SECONDS" on standard output (the CPU time of the runner and the
# jobs it waited for), its report in $DATA/$1.json.
run() {
    local name=$1
    shift
    rm -rf "${DATA:?}/$name"
    local start end cpu
    start=$(date +%s.%N)
    cpu=$(/usr/bin/time -f '%U %S' "$RUNNER" --headless --seed "$SEED" --levels "$LEVELS" \
        --bot "$BOT" --no-sync --data-dir "$DATA/$name" --report "$DATA/$name.json" "$@" \
        2>&1 >/dev/null | tail -1)
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" -v c="$cpu" \
        'BEGIN {split(c, t, " "); printf "%.3f %.3f\n", b - a, t[1] + t[2]}'
}

div() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f\n", a / b}'; }
median() {
    sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
of() { tr ' ' '\n' <<<"$1" | grep . | median; }

for ((rep = 0; rep < REPS; ++rep)); do
    for name in one jobs1 jobsJ; do
        case $name in
            one) args=() ;;
            jobs1) args=(--jobs 1) ;;
            jobsJ) args=(--jobs "$JOBS") ;;
        esac
        read -r seconds cpu < <(run "$name" "${args[@]}")
        times[$name]+="$seconds "
        cpus[$name]+="$cpu "
    done
done

# The jobs' reports must agree; one process's levels (reseeded at each load) are shown beside.
same() {
    python3 - "$DATA/$1.json" "$DATA/$2.json" <<'PYEOF' && echo yes || echo no
import json, sys
a, b = (json.load(open(p))["levels"] for p in sys.argv[1:])
sys.exit(0 if a == b else 1)
PYEOF
}

one=$(of "${times[one]}")
jobs1=$(of "${times[jobs1]}")
jobsJ=$(of "${times[jobsJ]}")
printf '%d levels, seed %d, bot %s, %d runs each (medians); %d cores, load %s\n' \
    "$LEVELS" "$SEED" "$BOT" "$REPS" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %10s %12s %12s\n' "run" "seconds" "levels/s" "cpu seconds"
for name in one jobs1 jobsJ; do
    case $name in
        one) label="one process" ;;
        jobs1) label="--jobs 1" ;;
        jobsJ) label="--jobs $JOBS" ;;
    esac
    seconds=$(of "${times[$name]}")
    printf '%-16s %10.2f %12.1f %12.2f\n' "$label" "$seconds" "$(div "$LEVELS" "$seconds")" \
        "$(of "${cpus[$name]}")"
done
printf -- '--jobs 1 / one process: %.3f (aim <= 1)\n' "$(div "$jobs1" "$one")"
printf -- '--jobs %d speed-up over --jobs 1: %.2fx (aim >= 13 with 15 jobs)\n' "$JOBS" \
    "$(div "$jobs1" "$jobsJ")"
# On a machine busy with other work the jobs wait for cores; with JOBS free cores and the
# levels evenly spread they would give JOBS times the share of the CPU time that is one job's.
printf -- '--jobs %d speed-up on %d free cores, from the CPU time: %.2fx\n' "$JOBS" "$JOBS" \
    "$(awk -v j="$JOBS" -v a="$(of "${cpus[jobs1]}")" -v b="$(of "${cpus[jobsJ]}")" \
        'BEGIN {printf "%.6f", j * a / b}')"
echo "the jobs' reports hold the same levels: $(same jobs1 jobsJ); one process's too: $(same one jobs1)"
