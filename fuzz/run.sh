#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each for a bounded
# number of inputs from its seed corpus (inputs up to the largest seed, or 4 KiB), as many
# processes at once as there are cores.
#   RUNS          inputs per target (default 20000)
#   WORKERS       processes per target (default 1); each runs its share of RUNS with a seed
#                 of its own, and they share one corpus, so what one finds the others build on
#   FUZZ_TIME     seconds each process may run (0: no cap)
#   FUZZ_TARGETS  names, space-separated (default: every target)
#   FUZZ_LOG_DIR  keeps each process's libFuzzer output there (default: a temporary folder)
#   FUZZ_PRESET   the build the targets come from: fuzz (default, optimised for long runs)
#                 or asan (CI: the sanitizer suite's build, which has them already)
# A crash, hang or runaway allocation fails the run and leaves its reproducer in
# build/<preset>/artifacts. Each target's line gives the inputs run by all its processes.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${RUNS:-20000}"
WORKERS="${WORKERS:-1}"
FUZZ_TIME="${FUZZ_TIME:-0}"
jobs="$(nproc)"
preset="${FUZZ_PRESET:-fuzz}"
build="build/$preset"
cmake --preset "$preset" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all
targets="${FUZZ_TARGETS:-$(ls fuzz/corpus)}"

if [ -n "${FUZZ_LOG_DIR:-}" ]; then
    log="$FUZZ_LOG_DIR"
    rm -rf "$log" && mkdir -p "$log"
else
    log="$(mktemp -d)"
    trap 'rm -rf "$log"' EXIT
fi
mkdir -p "$build"/artifacts
for target in $targets; do
    # A scratch copy: libFuzzer adds what it finds to its first corpus directory.
    mkdir "$log/$target.corpus"
    cp fuzz/corpus/"$target"/* "$log/$target.corpus"/
done

run_one() {
    local target="$1" worker="$2" status=0 runs=$((RUNS / WORKERS))
    [ "$worker" -lt $((RUNS % WORKERS)) ] && runs=$((runs + 1))
    "$build"/fuzz/fuzz_"$target" -runs="$runs" -max_total_time="$FUZZ_TIME" -seed=$((worker + 1)) \
        -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target"- "$log/$target.corpus" \
        >"$log/$target.$worker" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log/$target.$worker" >&2
        echo "fuzz_$target (process $worker) failed (status $status)" >&2
        return 1
    fi
}
export -f run_one
export RUNS WORKERS FUZZ_TIME log build
# Every process runs even when one fails; the run fails if any did.
status=0
for target in $targets; do
    for ((w = 0; w < WORKERS; w++)); do echo "$target $w"; done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ || status=$?

stat() {  # stat <name> <file>: the figure libFuzzer printed at the end
    grep -m1 -o "stat::$1: *[0-9]*" "$2" | grep -o '[0-9]*$' || echo 0
}
for target in $targets; do
    inputs=0 rate=0
    for f in "$log/$target".[0-9]*; do
        inputs=$((inputs + $(stat number_of_executed_units "$f")))
        rate=$((rate + $(stat average_exec_per_sec "$f")))
    done
    echo "fuzz_$target: $inputs inputs in $WORKERS process(es), $rate a second in all"
done
exit "$status"
