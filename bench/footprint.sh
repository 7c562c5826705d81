#!/bin/bash
# Builds the firmware core alone for a 32-bit processor (-m32 -Os, no board, no host library) twice,
# without PIE and with the compiler's default PIE, and reports each build's static RAM
# (.data + .bss, and the pointer tables a PIE build must keep writable), its code size and its
# twenty largest RAM objects (FOOTPRINT_TOP=N shows more). Fails when either build's static RAM is
# above the goal of 16 KiB, the share of the transmitter's 20 KiB that the core may take.
# Installs the 32-bit compiler libraries (g++-multilib) when they are missing.
#   bench/footprint.sh [BUILD-ROOT]        (default build/footprint)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/install-packages.sh
kx_install g++-multilib python3
root=${1:-build/footprint}
limit=16384
status=0
for variant in nopie pie; do
    flags="-m32"
    [ "$variant" = nopie ] && flags="-m32 -fno-pie"
    dir="$root/$variant"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_CXX_FLAGS_MINSIZEREL="-Os -DNDEBUG" -DKESTRELIX_BOARDS=OFF -DKESTRELIX_WERROR=ON \
        -DKESTRELIX_SANITIZE=OFF >/dev/null
    cmake --build "$dir" -j"${KX_JOBS:-4}" --target kestrelix_core >/dev/null
    python3 bench/footprint_report.py "$variant ($flags -Os)" "$dir/CMakeFiles/kestrelix_core.dir" "$limit" \
        || status=1
done
exit $status
