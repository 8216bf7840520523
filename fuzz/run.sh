#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each for a bounded
# number of inputs from its seed corpus. RUNS overrides the number of inputs per target.
set -eu
cd "$(dirname "$0")/.."
RUNS="${RUNS:-20000}"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j8 --target fuzz_deserialize fuzz_decrypt
for target in deserialize decrypt; do
    # A scratch copy: libFuzzer adds what it finds to its first corpus directory.
    work="$(mktemp -d)"
    cp fuzz/corpus/"$target"/* "$work"/
    echo "fuzz_$target: $RUNS inputs"
    status=0
    build/fuzz/fuzz/fuzz_"$target" -runs="$RUNS" -max_len=4096 -print_final_stats=1 "$work" || status=$?
    rm -rf "$work"
    if [ "$status" -ne 0 ]; then
        echo "fuzz_$target failed (status $status)" >&2
        exit "$status"
    fi
done
