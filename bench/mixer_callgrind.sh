#!/bin/bash
# Counts the instructions of one mixer run (MIXER_CalcChannels) under callgrind, for the hard model
# (and its variant with 13 beeps sounding every run), a dense model of smooth curves, the full test
# model and an empty model, and prints the ratios to the empty model. Fails when a case is above
# its goal.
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
        "$bench" --callgrind "$1" >/dev/null 2>"$out/$1.err"
    # The totals line holds the instructions collected inside the measured run.
    awk '/^(summary|totals):/ { print $2; exit }' "$out/$1.out"
}

hard=$(count hard)
hard_beep=$(count hard_beep)
worst=$(count worst)
full=$(count full)
empty=$(count empty)
echo "instructions per run: hard $hard, hard with 13 beeps $hard_beep, dense $worst, full $full, empty $empty"
beeps() { awk '/^beeps in the measured run/ { print $NF }' "$out/$1.err"; }
echo "beeps in the measured run: hard $(beeps hard), hard with beeps $(beeps hard_beep)"
awk -v h="$hard" -v b="$hard_beep" -v w="$worst" -v e="$empty" -v f="$full" \
    'BEGIN { printf "ratio hard/empty %.2f, beeps/empty %.2f, dense/empty %.2f, full/empty %.2f\n", h / e, b / e, w / e, f / e }'
status=0
check() {
    if [ "$2" -gt "$3" ]; then
        echo "$1 above its goal of $3 instructions per run" >&2
        status=1
    fi
}
check "hard case" "$hard" 20000
check "hard case with beeps" "$hard_beep" 25000
check "dense case" "$worst" 31000
exit $status
