#!/usr/bin/env bash
# Real-time benchmarks of the desktop emulator under Xvfb:
#  - idle CPU of kestrelix-emu over 20 s, as a percentage of one core (goal: at most 2 %);
#  - tick accuracy over the same 20 s: mixer runs against 200 per second (goal: within 0.1 %) and the
#    99th-percentile lateness of the 1 ms tick (goal: at most 0.5 ms).
# usage: bench/desktop_timing.sh [BUILD_DIR] [SECONDS]   (a release build: cmake -B build/release ...)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
secs=${2:-20}
emu=$build/kestrelix-emu
[ -x "$emu" ] || { echo "no $emu: build it first (cmake -S . -B build/release && cmake --build build/release)"; exit 1; }
for n in $(seq 150 200); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { disp=$n; break; }
done
Xvfb ":$disp" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
top=$(mktemp -d)
cp -r "$src/filesystem" "$top/"
trap 'kill $xpid 2>/dev/null || true; rm -rf "$top"' EXIT
while [ ! -e /tmp/.X11-unix/X$disp ]; do sleep 0.1; done
export DISPLAY=:$disp
(cd "$top" && KESTRELIX_TICK_STATS="$top/ticks.txt" exec "$emu") &
pid=$!
win=""
for _ in $(seq 1 200); do
  win=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
sleep 5        # let the welcome page pass: idle means the main page with nothing to do
hz=$(getconf CLK_TCK)
t0=$(awk '{print $14+$15}' /proc/$pid/stat)
w0=$(date +%s.%N)
sleep "$secs"
t1=$(awk '{print $14+$15}' /proc/$pid/stat)
w1=$(date +%s.%N)
xdotool windowfocus --sync "$win" key apostrophe
wait $pid || true
cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v w0="$w0" -v w1="$w1" 'BEGIN{printf "%.2f", (b-a)/hz/(w1-w0)*100}')
echo "idle CPU over ${secs} s: ${cpu} % of one core (goal <= 2 %)"
runs=$(awk '/^mixer_runs/{print $2}' "$top/ticks.txt")
span=$(awk '/^span_us/{print $2}' "$top/ticks.txt")
p99=$(awk '/^late_p99_us/{print $2}' "$top/ticks.txt")
p50=$(awk '/^late_p50_us/{print $2}' "$top/ticks.txt")
lmax=$(awk '/^late_max_us/{print $2}' "$top/ticks.txt")
awk -v r="$runs" -v s="$span" 'BEGIN{e=s/1e6*200; printf "mixer runs: %d over %.3f s, expected %.1f: error %.3f %% (goal within 0.1 %%)\n", r, s/1e6, e, (r-e)/e*100}'
echo "tick lateness: p50 ${p50} us, p99 ${p99} us (goal <= 500 us), max ${lmax} us"
