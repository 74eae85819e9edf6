#!/usr/bin/env bash
# The player in someone else's X window, on a virtual X server (Xvfb, no window manager):
#   1. --window-id of a 480x360 window the test opens (xev's): the picture fills it stretched,
#      animated, with the captions in its bottom corners; resized to 640x240 the window is filled
#      again at its new size; SIGTERM ends the player with status 0 and the window is left as it
#      was (still mapped, its size unchanged);
#   2. --window-id with --centre in an 800x600 window: the 720x540 picture sits in its middle
#      with black left, right, above and below; destroying the window ends the player with
#      status 0;
#   3. --window-id of a window that does not exist, or --root with an XSCREENSAVER_WINDOW that
#      is no window id: status 1 and one line that names it;
#   4. --root: the picture covers the whole 1024x768 screen, animated, with the captions in the
#      screen's corners; SIGINT ends it with status 0.
# Usage: foreign_window_test.sh PATH/TO/tavrelle. Exit 0 pass, 1 fail, 77 skipped (no Xvfb or tools).
# With TAVRELLE_WINDOW_TEST_KEEP set, the screenshots and logs stay for a look afterwards.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/foreign_session.sh"

player=${1:?usage: foreign_window_test.sh PATH/TO/tavrelle}
[ -x "$player" ] || fail "no player at $player"
x_session_need Xvfb xev xwininfo xdotool import convert compare

X_SESSION_WORK=$(mktemp -d /tmp/tavrelle-foreign.XXXXXX)
cleanup() {
    x_session_stop
    if [ -n "${TAVRELLE_WINDOW_TEST_KEEP:-}" ]; then echo "shots and logs kept in $X_SESSION_WORK"; else rm -rf "$X_SESSION_WORK"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
work=$X_SESSION_WORK

x_session_start 1024x768

# open_window NAME WxH+X+Y: an X window of that geometry (xev's own, which reports its id);
# sets WINDOW and WINDOW_PID.
open_window() {
    xev -geometry "$2" >"$work/$1.xev" 2>&1 &
    WINDOW_PID=$!
    x_session_track "$WINDOW_PID"
    WINDOW=""
    for _ in $(seq 50); do
        WINDOW=$(sed -n 's/^Outer window is \(0x[0-9a-fA-F]*\).*/\1/p' "$work/$1.xev" | head -n1)
        [ -n "$WINDOW" ] && break
        sleep 0.1
    done
    [ -n "$WINDOW" ] || fail "xev opened no window for $1"
    for _ in $(seq 50); do
        [ "$(geometry_of "$WINDOW" | awk '{ print $5 }')" = IsViewable ] && return 0
        sleep 0.1
    done
    fail "the window for $1 was not mapped"
}

# start_player NAME ARGS...: the player in the background; PLAYER_PID. A shell starts background
# programs with SIGINT ignored, which a program keeps (as under nohup); this one gets it as a
# program started from a terminal has it.
start_player() {
    local name=$1
    shift
    env --default-signal=INT "$player" "$@" >"$work/$name.log" 2>&1 &
    PLAYER_PID=$!
    x_session_track "$PLAYER_PID"
    log "started the player with $* (pid $PLAYER_PID)"
}

# await_picture NAME X Y W H: until the area holds the picture (its captions' orange shows).
await_picture() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 orange=0
    for _ in $(seq 40); do
        kill -0 "$PLAYER_PID" 2>/dev/null || fail "$name: the player ended ($(cat "$work/$name.log"))"
        shot "$name-first"
        orange=$(colour_count "$name-first" "${w}x40+$x+$((y + h - 40))" 'rgb(255,160,0)' 8%)
        [ "$orange" -gt 40 ] && return 0
        sleep 0.25
    done
    fail "$name: no picture in the ${w}x$h area at $x,$y after 10 s"
}

shoot_pair() {
    shot "$1-a"
    sleep 0.7
    shot "$1-b"
}

# --- 1. --window-id: stretched into the window, following its size, ended by SIGTERM
open_window stretched 480x360+100+80
log "window $WINDOW: $(geometry_of "$WINDOW")"
start_player window-id --window-id "$WINDOW"
await_picture window-id 100 80 480 360
shoot_pair window-id
expect_animated window-id-a window-id-b 100 80 480 360
expect_captions window-id-a 100 80 480 360
outside=$(differing window-id-a window-id-b "1024x60+0+460")
[ "$outside" = 0 ] || fail "window-id: the screen below the window changed ($outside pixels): drawn outside it"

xdotool windowsize "$WINDOW" 640 240
for _ in $(seq 40); do
    read -r _ _ w h _ < <(geometry_of "$WINDOW")
    [ "$w,$h" = "640,240" ] && break
    sleep 0.1
done
[ "$w,$h" = "640,240" ] || fail "the test could not resize its window (now ${w}x$h)"
await_picture resized 100 80 640 240
sleep 0.5
shoot_pair resized
expect_animated resized-a resized-b 100 80 640 240
expect_captions resized-a 100 80 640 240

kill -TERM "$PLAYER_PID"
wait_for_exit "$PLAYER_PID" 10 || fail "SIGTERM did not end the player within 10 s"
[ "$EXIT_STATUS" = 0 ] || fail "after SIGTERM the player ended with status $EXIT_STATUS ($(cat "$work/window-id.log"))"
[ -s "$work/window-id.log" ] && fail "the player wrote: $(cat "$work/window-id.log")"
read -r _ _ w h state < <(geometry_of "$WINDOW")
[ "$w,$h,$state" = "640,240,IsViewable" ] || fail "the player left its window changed: ${w}x$h, $state"
log "SIGTERM: status 0, the window left as it was"
stop_pid "$WINDOW_PID"

# --- 2. --centre in a larger window, ended by the window's destruction
open_window centred 800x600+50+50
start_player centred --window-id "$WINDOW" --centre
await_picture centred 50 50 800 600
shoot_pair centred
# Where the window's inside is on the screen: the geometry is its border's outer corner.
read -r wx wy _ _ _ < <(geometry_of "$WINDOW")
bw=$(xwininfo -id "$WINDOW" | awk -F: '/Border width/ { print $2 + 0 }')
wx=$((wx + bw)) wy=$((wy + bw))
expect_animated centred-a centred-b $((wx + 40)) $((wy + 30)) 720 540
# The borders, each clear of the small window xev keeps at its top left corner (at 10,10) and of
# the captions in the bottom corners.
for border in "40x440+$wx+$((wy + 130))" "40x540+$((wx + 760))+$((wy + 30))" "690x30+$((wx + 110))+$wy" \
    "560x30+$((wx + 120))+$((wy + 570))"; do
    black=$(colour_count centred-a "$border" 'rgb(0,0,0)')
    total=$(($(echo "$border" | sed 's/+.*//; s/x/*/')))
    [ "$black" -eq "$total" ] || fail "centred: the border $border is not black ($black of $total pixels)"
done
log "centred: the picture sits in the middle on black"
stop_pid "$WINDOW_PID"  # the window goes with its program
wait_for_exit "$PLAYER_PID" 10 || fail "the player went on after its window was destroyed"
[ "$EXIT_STATUS" = 0 ] || fail "after its window went the player ended with status $EXIT_STATUS ($(cat "$work/centred.log"))"
[ -s "$work/centred.log" ] && fail "the player wrote: $(cat "$work/centred.log")"
log "window destroyed: the player ended with status 0"

# --- 3. a window that does not exist
status=0
"$player" --window-id 0x3fffff0 >"$work/absent.out" 2>"$work/absent.err" || status=$?
[ "$status" = 1 ] || fail "--window-id of no window: status $status, not 1"
expected="tavrelle: no X window 0x3fffff0 on display '$DISPLAY'"
[ "$(cat "$work/absent.err")" = "$expected" ] || fail "--window-id of no window said '$(cat "$work/absent.err")', not '$expected'"
log "no such window: status 1, '$expected'"
status=0
XSCREENSAVER_WINDOW=desk "$player" --root >"$work/junk.out" 2>"$work/junk.err" || status=$?
expected="tavrelle: XSCREENSAVER_WINDOW names no X window id (decimal or 0x hex): 'desk'"
[ "$status" = 1 ] && [ "$(cat "$work/junk.err")" = "$expected" ] ||
    fail "--root with a junk XSCREENSAVER_WINDOW: status $status, '$(cat "$work/junk.err")'"
log "junk XSCREENSAVER_WINDOW: status 1, '$expected'"

# --- 4. --root, ended by SIGINT
start_player root --root
await_picture root 0 0 1024 768
shoot_pair root
expect_animated root-a root-b 0 0 1024 768
expect_captions root-a 0 0 1024 768
kill -INT "$PLAYER_PID"
wait_for_exit "$PLAYER_PID" 10 || fail "SIGINT did not end the player within 10 s"
[ "$EXIT_STATUS" = 0 ] || fail "after SIGINT the player ended with status $EXIT_STATUS ($(cat "$work/root.log"))"
log "--root: the whole screen; SIGINT ended it with status 0"
echo "PASS"
