#!/bin/bash
# Counts the instructions of the timer handler's work per protocol under callgrind: one protocol
# callback plus one mixer run (the full test model), averaged over 20 callbacks, and from the
# protocol's period the work per 5 ms: one mixer run and every callback that falls in 5 ms. The goal
# is the device's budget, well under 36000 instructions per 5 ms. "none" is the mixer alone.
# Measure a release build without sanitizers:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
#         -DKESTRELIX_SANITIZE=OFF -DKESTRELIX_DESKTOP=OFF -DKESTRELIX_TESTS=OFF
#   cmake --build build-rel -j4 --target protocol_bench
#   bench/protocol_callgrind.sh build-rel/protocol_bench [NAME...]
set -euo pipefail
bench=${1:-build-rel/protocol_bench}
[ -x "$bench" ] || { echo "no benchmark program at $bench" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || mapfile -t names < <("$bench" --list)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Prints "instructions-per-run period-us" for one protocol.
count() {
    local period
    period=$(valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" --toggle-collect=bench_measured_run \
        "$bench" --callgrind "$1" 2>/dev/null)
    awk -v p="$period" '/^(summary|totals):/ { printf "%d %d\n", $2 / 20, p; exit }' "$out/$1.out"
}

read -r mixer _ < <(count none)
printf "%-10s %12s %10s %12s %12s\n" protocol "cb+mixer" "period_us" "cb" "per_5ms"
status=0
for n in "${names[@]}"; do
    read -r total period < <(count "$n")
    cb=$((total - mixer))
    if [ "$period" -gt 0 ]; then
        # Callbacks in 5 ms: at least one, more when the period is shorter.
        per5=$(awk -v m="$mixer" -v c="$cb" -v p="$period" \
            'BEGIN { k = 5000 / p; if (k < 1) k = 1; printf "%d", m + c * k }')
    else
        per5=$total
    fi
    printf "%-10s %12d %10d %12d %12d\n" "$n" "$total" "$period" "$cb" "$per5"
    [ "$per5" -le 36000 ] || { echo "$n: above the budget of 36000 instructions per 5 ms" >&2; status=1; }
done
exit $status
