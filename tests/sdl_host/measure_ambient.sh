#!/usr/bin/env bash
# The player in someone else's X window against the player's own full screen, on a virtual X
# server of one size:
#   start: from just before the exec of `tavrelle --window-id ID` to its first presented frame
#          (as a small preloaded aid sees it: the first frame the SDL host presents, on the
#          road it took); ROUNDS runs, the median and the largest;
#   CPU:   one core's CPU time (utime + stime from /proc/PID/stat) over SECONDS at the program's
#          own pace in three modes, run alternately ROUNDS times so that the machine's load falls
#          on each alike: the player switched to full screen with Alt+Enter, --window-id of a
#          window of the screen's size, --root; and that time per presented frame (the aid
#          counts them), which does not depend on the pace.
# Usage: measure_ambient.sh PATH/TO/tavrelle [SECONDS] [ROUNDS] [WIDTHxHEIGHT]
#        (defaults 10 s, 3 rounds, 1024x768; a release build gives the figures that count)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/foreign_session.sh"

player=$(realpath "${1:?usage: measure_ambient.sh PATH/TO/tavrelle [SECONDS] [ROUNDS] [WIDTHxHEIGHT]}")
seconds=${2:-10}
rounds=${3:-3}
size=${4:-1024x768}
x_session_need Xvfb xev xdotool gcc
X_SESSION_WORK=$(mktemp -d /tmp/tavrelle-measure.XXXXXX)
work=$X_SESSION_WORK
trap 'x_session_stop; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
x_session_start "$size"
width=${size%x*}
height=${size#*x}

xev -geometry "${size}+0+0" >"$work/window.xev" 2>&1 &
x_session_track $!
window=""
for _ in $(seq 50); do
    window=$(sed -n 's/^Outer window is \(0x[0-9a-fA-F]*\).*/\1/p' "$work/window.xev" | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "xev opened no window"

# --- start to the first presented frame: the shell's clock just before the exec, and the
# clock the preloaded aid (measure/first_frame_clock.c) reads when the first frame is presented
gcc -O2 -shared -fPIC -o "$work/first_frame_clock.so" "$here/measure/first_frame_clock.c" -ldl ||
    fail "cannot build the measurement aid"
: >"$work/to-frame"
for _ in $(seq "$rounds"); do
    rm -f "$work/frame-clock"
    start_ns=$(date +%s%N)
    FIRST_FRAME_CLOCK_FILE=$work/frame-clock LD_PRELOAD=$work/first_frame_clock.so \
        "$player" --window-id "$window" >"$work/start.log" 2>&1 &
    pid=$!
    for _ in $(seq 50); do [ -s "$work/frame-clock" ] && break; sleep 0.1; done
    stop_pid "$pid"
    [ -s "$work/frame-clock" ] || fail "no frame was presented within 5 s ($(cat "$work/start.log"))"
    echo $((($(cat "$work/frame-clock") - start_ns) / 1000000)) >>"$work/to-frame"
done
median_and_max() { sort -n | awk '{ v[NR] = $1 } END { printf "median %d ms, largest %d ms", v[int((NR + 1) / 2)], v[NR] }'; }
echo "start of tavrelle --window-id on ${size} to its first presented frame, $rounds runs: $(median_and_max <"$work/to-frame")"

# --- CPU time at the program's own pace
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
frames_so_far() { tr -d ' ' <"$work/frames" 2>/dev/null || echo 0; }
# measure_cpu PID: percent of one core over $seconds, after the program has settled, and the
# milliseconds of CPU per presented frame ("PERCENT MS_PER_FRAME").
measure_cpu() {
    local pid=$1 start end start_ns end_ns first_frames last_frames
    start=$(cpu_ticks "$pid") start_ns=$(date +%s%N) first_frames=$(frames_so_far)
    sleep "$seconds"
    end=$(cpu_ticks "$pid") end_ns=$(date +%s%N) last_frames=$(frames_so_far)
    awk -v t=$((end - start)) -v hz="$(getconf CLK_TCK)" -v ns=$((end_ns - start_ns)) \
        -v f=$((last_frames - first_frames)) \
        'BEGIN { printf "%.1f %.2f\n", 100 * (t / hz) / (ns / 1e9), (f > 0 ? 1000 * (t / hz) / f : 0) }'
}
run_mode() {
    local mode=$1 pid
    rm -f "$work/frames"
    export FRAME_COUNT_FILE=$work/frames LD_PRELOAD=$work/first_frame_clock.so
    case $mode in
    full-screen)
        "$player" >"$work/$mode.log" 2>&1 &
        pid=$!
        x_session_track "$pid"
        for _ in $(seq 50); do xdotool search --name Tavrelle >/dev/null 2>&1 && break; sleep 0.1; done
        sleep 1
        xdotool key alt+Return
        ;;
    window-id)
        "$player" --window-id "$window" >"$work/$mode.log" 2>&1 &
        pid=$!
        x_session_track "$pid"
        ;;
    root)
        "$player" --root >"$work/$mode.log" 2>&1 &
        pid=$!
        x_session_track "$pid"
        ;;
    esac
    sleep 3
    kill -0 "$pid" 2>/dev/null || fail "$mode: the player ended early ($(cat "$work/$mode.log"))"
    measure_cpu "$pid" >>"$work/cpu-$mode"
    stop_pid "$pid"
    unset FRAME_COUNT_FILE LD_PRELOAD
}
for _ in $(seq "$rounds"); do
    for mode in full-screen window-id root; do run_mode "$mode"; done
done
for mode in full-screen window-id root; do
    echo "CPU, $mode at ${size} ($rounds rounds of $seconds s): $(awk '{ printf "%s%% ", $1 }' "$work/cpu-$mode")of one core;" \
        "$(awk '{ printf "%s ", $2 }' "$work/cpu-$mode")ms a frame"
done
