#!/usr/bin/env bash
# Real-time benchmarks of the desktop emulator under Xvfb. Two runs of SECONDS each, one after the other:
#  - "radio off": the bundled models with no protocol, so only the 1 ms tick wakes the timer thread;
#  - "DEVO": the bundled model as it ships, its protocol timer waking at the protocol's own microsecond
#    deadlines (about 1,250 times a second for DEVO with telemetry).
# For each: idle CPU of kestrelix-emu (all its threads) against a bare thread that sleeps on a 1 ms grid,
# measured over the same seconds, and the ratio (goal: the emulator at most half of the sleeper); the timer
# thread's wake-ups per second and the "wake-up floor": what that many bare wake-ups cost at the sleeper's
# price per wake-up, against the sleeper (no design that keeps those deadlines goes below it);
# tick accuracy: mixer runs against 200 per second (goal: within 0.1 %); handler lateness, from each run's
# deadline to the end of the handler's run (catch-up runs count their real lateness): p50, p99, p99.9 and
# max (goal: p99 at most 0.5 ms on an idle machine).
# With LOAD_PROCS > 0, that many busy loops run beside it, for the figures under load.
# usage: bench/desktop_timing.sh [BUILD_DIR] [SECONDS] [LOAD_PROCS]   (a release build: cmake -B build/release ...)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
secs=${2:-20}
load=${3:-0}
emu=$build/kestrelix-emu
[ -x "$emu" ] || { echo "no $emu: build it first (cmake -S . -B build/release && cmake --build build/release)"; exit 1; }
for n in $(seq 150 200); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { disp=$n; break; }
done
Xvfb ":$disp" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
top=$(mktemp -d)
pids=()
trap 'kill $xpid "${pids[@]}" 2>/dev/null || true; rm -rf "$top"' EXIT

# The baseline: one thread waking on an absolute 1 ms grid of the monotonic clock, doing nothing.
cat > "$top/sleeper.c" <<'EOF'
#include <time.h>
int main(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    for (;;) {
        t.tv_nsec += 1000000;
        if (t.tv_nsec >= 1000000000) { t.tv_nsec -= 1000000000; t.tv_sec++; }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, 0);
    }
}
EOF
cc -O2 -o "$top/sleeper" "$top/sleeper.c"

while [ ! -e /tmp/.X11-unix/X$disp ]; do sleep 0.1; done
export DISPLAY=:$disp
for _ in $(seq 1 "$load"); do
  (while :; do :; done) &
  pids+=("$!")
done

# CPU time of every thread of a process, in ns (the scheduler's own account, finer than clock ticks).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s+=$1} END{printf "%d", s}'; }
# Wake-ups of a process's threads other than the main one (the timer thread; the joystick thread sleeps).
wakes() { for t in /proc/"$1"/task/*; do [ "${t##*/}" = "$1" ] || awk '{print $3}' "$t/schedstat"; done 2>/dev/null |
          awk '{s+=$1} END{printf "%d", s}'; }

# One run: the emulator started in DIR (a copy of the image), measured for $secs seconds beside a sleeper.
measure() {
  local name=$1 dir=$2 pid spid win e0 e1 s0 s1 w0 w1 k0 k1
  (cd "$dir" && KESTRELIX_TICK_STATS="$dir/ticks.txt" exec "$emu") &
  pid=$!
  "$top/sleeper" &
  spid=$!
  pids+=("$pid" "$spid")
  win=""
  for _ in $(seq 1 200); do
    win=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 5        # let the welcome page pass: idle means the main page with nothing to do
  e0=$(cpu_ns $pid); s0=$(cpu_ns $spid); k0=$(wakes $pid); w0=$(date +%s%N)
  sleep "$secs"
  e1=$(cpu_ns $pid); s1=$(cpu_ns $spid); k1=$(wakes $pid); w1=$(date +%s%N)
  xdotool windowfocus --sync "$win" key apostrophe
  wait $pid || true
  kill $spid 2>/dev/null || true
  wait $spid 2>/dev/null || true
  echo "== $name"
  awk -v e=$((e1 - e0)) -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v k=$((k1 - k0)) -v secs="$secs" -v load="$load" 'BEGIN{
    printf "idle CPU over %d s (%d busy loops beside): emulator %.3f %%, bare 1 ms sleeper %.3f %% of one core\n",
           secs, load, e / w * 100, s / w * 100
    printf "ratio emulator / sleeper: %.2f (goal <= 0.50)\n", (s > 0 ? e / s : 0)
    kps = k / (w / 1e9); per = s / (w / 1e9) / 1000
    printf "timer thread wake-ups: %.0f a second; wake-up floor (that many bare wake-ups / sleeper): %.2f\n",
           kps, (s > 0 ? kps * per / (s / (w / 1e9)) : 0) }'
  get() { awk -v k="$1" '$1 == k {print $2}' "$dir/ticks.txt"; }
  awk -v r="$(get mixer_runs)" -v s="$(get span_us)" 'BEGIN{e=s/1e6*200; printf "mixer runs: %d over %.3f s, expected %.1f: error %.3f %% (goal within 0.1 %%)\n", r, s/1e6, e, (r-e)/e*100}'
  echo "handler lateness (deadline to end of run, $(get late_runs) runs): p50 $(get late_p50_us) us, p99 $(get late_p99_us) us" \
       "(goal <= 500 us), p99.9 $(get late_p999_us) us, max $(get late_max_us) us"
  echo "for comparison, deadline to the timer thread's wake-up: p50 $(get wake_p50_us) us, p99 $(get wake_p99_us) us;" \
       "runs that parked the main thread: $(get parked_runs), p99 $(get parked_p99_us) us"
}

# The radio-off copy: every bundled model and template with the protocol "None".
mkdir -p "$top/off" "$top/devo"
cp -r "$src/filesystem" "$top/off/"
cp -r "$src/filesystem" "$top/devo/"
find "$top/off/filesystem" -name '*.ini' -exec sed -i 's/^protocol=.*/protocol=None/' {} +
measure "radio off (no protocol running)" "$top/off"
measure "DEVO (the bundled model as it ships)" "$top/devo"
