#!/bin/bash
# Counts the instructions of one GUI_RefreshScreen of a full screen of widgets, all dirty, under
# callgrind (see bench/gui_bench.cpp). Measure a release build without sanitizers:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DKESTRELIX_SANITIZE=OFF -DKESTRELIX_DESKTOP=OFF
#   cmake --build build-rel -j4 --target gui_bench
#   bench/gui_callgrind.sh build-rel/gui_bench
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench=$(realpath "${1:-build-rel/gui_bench}")
[ -x "$bench" ] || { echo "no benchmark program at $bench" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$top"
valgrind --tool=callgrind --callgrind-out-file="$out/gui.out" --toggle-collect=bench_measured_run \
    "$bench" --callgrind >/dev/null 2>&1
instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/gui.out")
echo "instructions per refresh (full screen of widgets, all dirty): $instructions"
