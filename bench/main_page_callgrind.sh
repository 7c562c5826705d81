#!/bin/bash
# Counts the instructions of one slow-tick refresh of the main page (bundled first model) under
# callgrind, with nothing changed and with every element's value changed (see bench/main_page_bench.cpp).
# Measure a release build without sanitizers:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DKESTRELIX_SANITIZE=OFF -DKESTRELIX_DESKTOP=OFF
#   cmake --build build-rel -j4 --target main_page_bench
#   bench/main_page_callgrind.sh build-rel/main_page_bench
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench=$(realpath "${1:-build-rel/main_page_bench}")
[ -x "$bench" ] || { echo "no benchmark program at $bench" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$top"
for mode in same changed; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$mode.out" --toggle-collect=bench_measured_run \
        "$bench" --callgrind "$mode" >/dev/null 2>&1
    instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/$mode.out")
    case $mode in
    same) echo "instructions per main page refresh, nothing changed: $instructions" ;;
    changed) echo "instructions per main page refresh, every element changed: $instructions" ;;
    esac
done
