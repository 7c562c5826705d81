#!/usr/bin/env bash
# Builds every libFuzzer target (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each from its committed corpus tests/fuzz/corpus/<target>/, within a time box:
# FUZZ_SECONDS (default 60) shared among the targets, and at most FUZZ_RUNS inputs each (default
# 20000). Fails on any crash; the input that crashed is kept as build/fuzz/<target>-crash-*. Each target works in a scratch directory that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${FUZZ_RUNS:-20000}
seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKESTRELIX_FUZZ=ON \
  -DKESTRELIX_SANITIZE=ON -DKESTRELIX_TESTS=OFF -DKESTRELIX_BENCH=OFF -DKESTRELIX_DESKTOP=OFF >/dev/null
targets=()
for src in tests/fuzz/*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build" -j"${FUZZ_JOBS:-4}" --target "${targets[@]}"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
each=$(( (seconds + ${#targets[@]} - 1) / ${#targets[@]} ))
status=0
for t in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$t
  # New inputs and the target's own files go to a scratch directory (its TMPDIR too), so the
  # committed corpus stays as it is and nothing is left behind, even after a crash.
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/kxfuzz.XXXXXX")
  mkdir "$scratch/new" "$scratch/tmp"
  if ! TMPDIR=$scratch/tmp "$build/$t" -runs="$runs" -max_total_time="$each" -max_len=4096 \
       -artifact_prefix="$build/$t-" "$scratch/new" "$corpus" >"$scratch/log" 2>&1; then
    echo "fuzz target $t failed:" >&2
    tail -n 60 "$scratch/log" >&2
    status=1
  else
    echo "fuzz target $t: $(grep -E '^Done' "$scratch/log" || echo done)"
  fi
  rm -rf "$scratch"
done
exit $status
