#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each for a bounded
# number of inputs from its seed corpus (inputs up to the largest seed, or 4 KiB), as many
# at once as there are cores. RUNS overrides the number of inputs per target, FUZZ_TIME
# (seconds) caps each target's run, and FUZZ_TARGETS (names, space-separated) picks targets. A crash, hang or runaway allocation
# fails the run and leaves its reproducer in build/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${RUNS:-20000}"
FUZZ_TIME="${FUZZ_TIME:-0}"
jobs="$(nproc)"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_all
targets="${FUZZ_TARGETS:-$(ls fuzz/corpus)}"

log="$(mktemp -d)"
trap 'rm -rf "$log"' EXIT
run_one() {
    local target="$1" work status=0
    # A scratch copy: libFuzzer adds what it finds to its first corpus directory.
    work="$(mktemp -d)"
    cp fuzz/corpus/"$target"/* "$work"/
    mkdir -p build/fuzz/artifacts
    build/fuzz/fuzz/fuzz_"$target" -runs="$RUNS" -max_total_time="$FUZZ_TIME" \
        -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/artifacts/"$target"- "$work" >"$log/$target" 2>&1 || status=$?
    rm -rf "$work"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log/$target" >&2
        echo "fuzz_$target failed (status $status)" >&2
        return 1
    fi
    echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log/$target" |
        grep -o '[0-9]*$') inputs in $(grep -m1 -o 'stat::average_exec_per_sec: *[0-9]*' \
        "$log/$target" | grep -o '[0-9]*$') a second, clean"
}
export -f run_one
export RUNS FUZZ_TIME log
# Every target runs even when one fails; the run fails if any did.
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'
