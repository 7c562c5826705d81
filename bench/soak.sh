#!/bin/bash
# Runs the soak test for 24 hours of firmware time (or MINUTES) in the sanitizer test build and
# prints its summary and the wall time. The short version runs with the tests (3 minutes).
#   bench/soak.sh [MINUTES] [BUILD-DIR]     (defaults: 1440, build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-1440}
dir=${2:-build/test}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DKESTRELIX_WERROR=ON -DKESTRELIX_SANITIZE=ON \
  -DKESTRELIX_BENCH=OFF >/dev/null
cmake --build "$dir" -j"${KX_JOBS:-4}" --target test_soak >/dev/null
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
start=$(date +%s)
status=0
KX_SOAK_MINUTES=$minutes "$dir/test_soak" --gtest_brief=1 || status=$?
echo "wall time $(( $(date +%s) - start )) s for $minutes minutes of firmware time; exit status $status"
exit $status
