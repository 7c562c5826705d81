#!/bin/bash
# Counts the instructions of the timer handler's work per protocol under callgrind: one protocol
# callback plus one mixer run (the full test model), averaged over 20 callbacks, and from the
# protocol's period the work per 5 ms: one mixer run and every callback that falls in 5 ms. The goal
# is the device's budget, well under 36000 instructions per 5 ms, checked on the device's figure
# (without what the emulated radio chips cost behind the bus). "none" is the mixer alone.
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

# Prints "instructions-per-run period-us bus-instructions-per-run" for one protocol. The bus part is
# what the emulated radio chips cost behind the board's bus functions (PROTOSPI_*): on the transmitter
# a transfer is a few accesses to the SPI peripheral, so the device's figure leaves it out.
count() {
    local period bus
    period=$(valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" --toggle-collect=bench_measured_run \
        "$bench" --callgrind "$1" 2>/dev/null)
    bus=$(callgrind_annotate --inclusive=yes "$out/$1.out" 2>/dev/null |
        awk '/PROTOSPI_(xfer|read3wire|Select|Deselect)\(/ { gsub(",", "", $1); s += $1 } END { printf "%d", s / 20 }')
    awk -v p="$period" -v b="$bus" '/^(summary|totals):/ { printf "%d %d %d\n", $2 / 20, p, b; exit }' "$out/$1.out"
}

read -r mixer _ _ < <(count none)
printf "%-10s %12s %10s %12s %10s %12s %12s\n" protocol "cb+mixer" "period_us" "cb" "cb_bus" "per_5ms" "per_5ms_emu"
status=0
for n in "${names[@]}"; do
    read -r total period bus < <(count "$n")
    cb=$((total - mixer))
    if [ "$period" -gt 0 ]; then
        # Callbacks in 5 ms: at least one, more when the period is shorter. per_5ms is the device's
        # figure (without the emulated chips), per_5ms_emu the emulator's.
        read -r per5 per5emu < <(awk -v m="$mixer" -v c="$cb" -v b="$bus" -v p="$period" \
            'BEGIN { k = 5000 / p; if (k < 1) k = 1; printf "%d %d\n", m + (c - b) * k, m + c * k }')
    else
        per5=$((total - bus))
        per5emu=$total
    fi
    printf "%-10s %12d %10d %12d %10d %12d %12d\n" "$n" "$total" "$period" "$cb" "$bus" "$per5" "$per5emu"
    [ "$per5" -le 36000 ] || { echo "$n: above the budget of 36000 instructions per 5 ms" >&2; status=1; }
done
exit $status
