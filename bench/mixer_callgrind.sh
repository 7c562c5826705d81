#!/bin/bash
# Counts the instructions of one mixer run (MIXER_CalcChannels) under callgrind, for a worst-case
# model, the full test model and an empty model, and prints the ratio worst / empty.
# Measure a release build without sanitizers:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
#         -DKESTRELIX_SANITIZE=OFF -DKESTRELIX_DESKTOP=OFF -DKESTRELIX_TESTS=OFF
#   cmake --build build-rel -j4 --target mixer_bench
#   bench/mixer_callgrind.sh build-rel/mixer_bench
set -euo pipefail
bench=${1:-build-rel/mixer_bench}
[ -x "$bench" ] || { echo "no benchmark program at $bench" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() {
    valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" --toggle-collect=bench_measured_run \
        "$bench" --callgrind "$1" >/dev/null 2>&1
    # The totals line holds the instructions collected inside the measured run.
    awk '/^(summary|totals):/ { print $2; exit }' "$out/$1.out"
}

worst=$(count worst)
full=$(count full)
empty=$(count empty)
echo "instructions per run: worst $worst, full $full, empty $empty"
awk -v w="$worst" -v e="$empty" -v f="$full" \
    'BEGIN { printf "ratio worst/empty %.2f, full/empty %.2f\n", w / e, f / e }'
if [ "$worst" -gt 36000 ]; then
    echo "worst case above the goal of 36000 instructions per run" >&2
    exit 1
fi
