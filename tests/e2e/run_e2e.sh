#!/usr/bin/env bash
# Runs the end-to-end suite against the real window, on an Xvfb display of its own.
# usage: run_e2e.sh KESTRELIX_EMU KESTRELIX_RUN SOURCE_DIR
set -euo pipefail
emu=$1 run=$2 src=$3
for n in $(seq 90 140); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { disp=$n; break; }
done
Xvfb ":$disp" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -e /tmp/.X11-unix/X$disp ] && break
  sleep 0.1
done
DISPLAY=":$disp" python3 "$src/tests/e2e/e2e.py" "$emu" "$run" "$src"
