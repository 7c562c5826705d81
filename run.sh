#!/usr/bin/env bash
# Builds the emulator (release) and starts it on the bundled file-system image filesystem/vezi7v.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-packages.sh
kx_install build-essential cmake pkg-config libfltk1.3-dev portaudio19-dev libpng-dev libsdl2-dev
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKESTRELIX_TESTS=OFF -DKESTRELIX_BENCH=OFF >/dev/null
cmake --build build/release --target kestrelix-emu kestrelix-run -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set): start the emulator from a desktop session." >&2
  exit 1
fi
exec ./build/release/kestrelix-emu "$@"
