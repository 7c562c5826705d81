#!/usr/bin/env bash
# Builds every libFuzzer target (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for a fixed number of inputs from its committed corpus
# tests/fuzz/corpus/<target>/. Fails on any crash. FUZZ_RUNS overrides the number of inputs.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${FUZZ_RUNS:-20000}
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
status=0
for t in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$t
  # New inputs go to a scratch directory, so the committed corpus stays as it is.
  scratch=$(mktemp -d)
  if ! "$build/$t" -runs="$runs" -max_len=4096 "$scratch" "$corpus" >"$scratch.log" 2>&1; then
    echo "fuzz target $t failed:" >&2
    tail -n 60 "$scratch.log" >&2
    status=1
  else
    echo "fuzz target $t: $(grep -E '^Done' "$scratch.log" || echo done)"
  fi
  rm -rf "$scratch" "$scratch.log"
done
exit $status
