#!/usr/bin/env bash
# Runs the end-to-end suite against the real window, on an Xvfb display of its own.
# usage: run_e2e.sh KESTRELIX_EMU KESTRELIX_RUN SOURCE_DIR
set -euo pipefail
emu=$1 run=$2 src=$3
# Xvfb picks a free display itself and writes its number, so runs side by side never share one.
# -noreset: by default the server resets whenever its last client leaves, and a reset drops the
# clients still connecting; between two emulators the suite's own short-lived clients (xdotool, xwd)
# come and go, so an emulator starting then could find no display.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dfile" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null || true; rm -f "$dfile"' EXIT
disp=
for _ in $(seq 1 200); do
  disp=$(tr -dc '0-9' <"$dfile")
  [ -n "$disp" ] && [ -e "/tmp/.X11-unix/X$disp" ] && break
  sleep 0.1
done
[ -n "$disp" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$disp" python3 "$src/tests/e2e/e2e.py" "$emu" "$run" "$src"
