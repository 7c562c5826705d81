#!/usr/bin/env bash
# Builds the tests (-Werror, AddressSanitizer, UndefinedBehaviorSanitizer) and runs every one of them,
# the end-to-end suite under its own Xvfb included. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-packages.sh
kx_install build-essential cmake pkg-config libfltk1.3-dev portaudio19-dev libpng-dev \
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils python3 \
  clang libclang-rt-14-dev valgrind
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKESTRELIX_WERROR=ON -DKESTRELIX_SANITIZE=ON >/dev/null
cmake --build build/test -j"$jobs"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
if [ -x tests/fuzz/run_fuzz.sh ] || [ -f tests/fuzz/run_fuzz.sh ]; then
  bash tests/fuzz/run_fuzz.sh || status=1
fi
ctest --test-dir build/test --output-on-failure -j"$jobs" || status=1
exit $status
