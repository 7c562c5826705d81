#!/usr/bin/env bash
# Builds the tests (-Werror, AddressSanitizer, UndefinedBehaviorSanitizer) and runs every one of them,
# the end-to-end suite under its own Xvfb included, with the time-boxed fuzz stage (its own clang
# build) beside them. Exits non-zero on any failure. The benchmarks are not built here: bench/ has
# the commands that build and run them. KX_JOBS sets the number of parallel jobs (default: the cores);
# FUZZ_SECONDS the fuzz stage's time box (see tests/fuzz/run_fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-packages.sh
kx_install build-essential cmake pkg-config libfltk1.3-dev portaudio19-dev libpng-dev libsdl2-dev \
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils python3 \
  clang libclang-rt-14-dev valgrind
jobs=${KX_JOBS:-$(nproc)}
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The fuzz stage builds and runs in the background from the start; its report follows the tests'.
# It runs in a process group of its own, so that an interrupted test.sh stops it too.
fuzz_log=$(mktemp "${TMPDIR:-/tmp}/kxfuzzstage.XXXXXX")
fuzz_pid=
trap '[ -z "$fuzz_pid" ] || kill -- -"$fuzz_pid" 2>/dev/null || true; rm -f "$fuzz_log"' EXIT
if [ -f tests/fuzz/run_fuzz.sh ]; then
  FUZZ_JOBS=${FUZZ_JOBS:-$jobs} setsid bash tests/fuzz/run_fuzz.sh >"$fuzz_log" 2>&1 &
  fuzz_pid=$!
fi

status=0
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKESTRELIX_WERROR=ON -DKESTRELIX_SANITIZE=ON \
  -DKESTRELIX_BENCH=OFF >/dev/null
if cmake --build build/test -j"$jobs"; then
  ctest --test-dir build/test --output-on-failure -j"$jobs" || status=1
else
  status=1
fi
if [ -n "$fuzz_pid" ]; then
  wait "$fuzz_pid" || status=1
  fuzz_pid=
  cat "$fuzz_log"
fi
exit $status
