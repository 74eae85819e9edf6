#!/usr/bin/env bash
# The player's cost at its own pace in a window on a virtual X server: CPU time of one core over
# an interval (from /proc/PID/stat) and resident memory (VmRSS, VmHWM from /proc/PID/status).
# Usage: measure_player.sh PATH/TO/tavrelle [SECONDS]   (default 20 s, after a 3 s start)
set -u
player=${1:?usage: measure_player.sh PATH/TO/tavrelle [SECONDS]}
seconds=${2:-20}
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }

work=$(mktemp -d /tmp/tavrelle-measure.XXXXXX)
xvfb_pid=""
player_pid=""
cleanup() {
  for pid in $player_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && sleep 0.5 && kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

"$player" >/dev/null 2>&1 &
player_pid=$!
sleep 3
kill -0 "$player_pid" 2>/dev/null || { echo "the player ended early"; exit 1; }

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$player_pid/stat"; }  # utime + stime
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)
rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$player_pid/status")
hwm=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$player_pid/status")
awk -v t=$((end_ticks - start_ticks)) -v hz="$ticks" -v ns=$((end_ns - start_ns)) -v rss="$rss" -v hwm="$hwm" 'BEGIN {
  printf "CPU: %.1f %% of one core over %.1f s\n", 100 * (t / hz) / (ns / 1e9), ns / 1e9
  printf "resident: %.1f MB now, %.1f MB at most\n", rss / 1024, hwm / 1024 }'
