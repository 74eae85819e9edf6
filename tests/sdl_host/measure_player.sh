#!/usr/bin/env bash
# The player's cost at its own pace on a virtual X server: CPU time of one core over an interval
# (from /proc/PID/stat: the whole process, and the main thread alone from /proc/PID/task/PID),
# resident memory (VmRSS, VmHWM), and, from the player's own report at its end, the frames it
# presented and its main thread's CPU time per frame.
# Usage: measure_player.sh PATH/TO/tavrelle [SECONDS] [options]   (default 20 s, after a 3 s start)
#   --screen WxH       the virtual screen (default 1024x768)
#   --full-screen      Alt+Enter after the start: the player's full screen in the desktop's mode
#   --road ROAD        TAVRELLE_PRESENT=ROAD (software or gpu); default software
#   --dpi N            Xft.dpi in the X resources (a high-density desktop)
set -u
player=${1:?usage: measure_player.sh PATH/TO/tavrelle [SECONDS] [--screen WxH] [--full-screen] [--road R] [--dpi N]}
shift
seconds=20
if [ $# -gt 0 ] && [[ $1 != --* ]]; then seconds=$1; shift; fi
screen=1024x768
full=""
road=software
dpi=""
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --full-screen) full=yes; shift ;;
    --road) road=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    *) echo "unknown option $1"; exit 2 ;;
  esac
done
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }; done

work=$(mktemp -d /tmp/tavrelle-measure.XXXXXX)
xvfb_pid=""
wm_pid=""
player_pid=""
cleanup() {
  for pid in $player_pid $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && sleep 0.5 && kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
[ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi

TAVRELLE_PRESENT=$road "$player" >"$work/player.log" 2>&1 &
player_pid=$!
sleep 3
kill -0 "$player_pid" 2>/dev/null || { echo "the player ended early"; cat "$work/player.log"; exit 1; }
if [ -n "$full" ]; then
  window=$(xdotool search --onlyvisible --name Tavrelle | head -n1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key alt+Return
  sleep 2
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "$1"; }  # utime + stime
start_all=$(cpu_ticks "/proc/$player_pid/stat")
start_main=$(cpu_ticks "/proc/$player_pid/task/$player_pid/stat")
start_ns=$(date +%s%N)
sleep "$seconds"
end_all=$(cpu_ticks "/proc/$player_pid/stat")
end_main=$(cpu_ticks "/proc/$player_pid/task/$player_pid/stat")
end_ns=$(date +%s%N)
threads=$(ls "/proc/$player_pid/task" | wc -l)
rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$player_pid/status")
hwm=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$player_pid/status")
kill -TERM "$player_pid"  # SDL turns it into a quit: the player reports and ends
for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
player_pid=""
echo "screen $screen, ${full:+full screen, }road $road${dpi:+, Xft.dpi $dpi}, $threads threads"
awk -v a=$((end_all - start_all)) -v m=$((end_main - start_main)) -v hz="$ticks" -v ns=$((end_ns - start_ns)) \
    -v rss="$rss" -v hwm="$hwm" 'BEGIN {
  printf "CPU: %.1f %% of one core over %.1f s (main thread %.1f %%)\n", 100 * (a / hz) / (ns / 1e9), ns / 1e9, 100 * (m / hz) / (ns / 1e9)
  printf "resident: %.1f MB now, %.1f MB at most\n", rss / 1024, hwm / 1024 }'
grep -o "presented .*" "$work/player.log" || true
