# Shared steps of the tests that run the player in someone else's X window (bash, sourced): a
# private X server (Xvfb on a display it picks itself), screenshots, and the checks of the
# animated picture on them. Every process started here is stopped by x_session_stop, which the
# scripts run from an EXIT trap, by its own id.
#
# X_SESSION_WORK is the directory for shots and logs; X_SESSION_DISPLAY the display once started.

X_SESSION_XVFB_PID=""
X_SESSION_DISPLAY=""
X_SESSION_PIDS=()

log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }
fail() {
    echo "FAIL: $*"
    exit 1
}

# x_session_need TOOL...: skip (status 77) when a tool is missing.
x_session_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# x_session_start WIDTHxHEIGHT: the X server, with DISPLAY exported.
x_session_start() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$X_SESSION_WORK/display" \
        2>"$X_SESSION_WORK/xvfb.log" &
    X_SESSION_XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$X_SESSION_WORK/display" ] && break; sleep 0.1; done
    [ -s "$X_SESSION_WORK/display" ] || { echo "SKIP: Xvfb did not start"; cat "$X_SESSION_WORK/xvfb.log"; exit 77; }
    X_SESSION_DISPLAY=":$(head -n1 "$X_SESSION_WORK/display")"
    export DISPLAY=$X_SESSION_DISPLAY
    unset WAYLAND_DISPLAY
    log "Xvfb on $DISPLAY (pid $X_SESSION_XVFB_PID)"
}

# stop_pid PID: asks one process we started to end, then insists.
stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# x_session_track PID: stopped by x_session_stop unless it ended before.
x_session_track() { X_SESSION_PIDS+=("$1"); }

x_session_stop() {
    local pid
    for pid in "${X_SESSION_PIDS[@]}"; do stop_pid "$pid"; done
    stop_pid "$X_SESSION_XVFB_PID"
}

# wait_for_exit PID SECONDS: its status in EXIT_STATUS; 1 when it is still running after SECONDS.
wait_for_exit() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 5))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$pid" 2>/dev/null && return 1
    EXIT_STATUS=0
    wait "$pid" || EXIT_STATUS=$?
    return 0
}

shot() { import -window root "$X_SESSION_WORK/$1.png" 2>/dev/null || fail "screenshot $1 failed"; }

# differing NAME_A NAME_B WxH+X+Y: pixels that differ between the region of two shots.
differing() {
    compare -metric AE "$X_SESSION_WORK/$1.png[$3]" "$X_SESSION_WORK/$2.png[$3]" null: 2>&1 | awk '{ printf "%d\n", $1 + 0 }'
}

# colour_count NAME WxH+X+Y COLOUR [FUZZ]: pixels of the region within FUZZ (default 0%) of COLOUR.
# (The matching pixels are made transparent and counted from the alpha channel, which holds for
# any colour, black and white included.)
colour_count() {
    convert "$X_SESSION_WORK/$1.png" -crop "$2" +repage -alpha off -fuzz "${4:-0%}" -transparent "$3" \
        -alpha extract -negate -format '%[fx:int(mean*w*h+0.5)]\n' info:
}

# Canvas row R (of 540) on a picture stretched to H rows.
scaled_row() { echo $((($1 * $2) / 540)); }

# expect_animated A B X Y W H: over the stretched picture at W x H+X+Y, the lower band changes
# between shots A and B, while around canvas rows 328-332, which only the plain copy of the
# picture touches, whole rows stand still (searched a few rows either side, whatever rounding the
# scaling takes); the upper part holds a picture (many colours), not a blank.
expect_animated() {
    local a=$1 b=$2 x=$3 y=$4 w=$5 h=$6
    local first last row still_rows=0 low_top moving colours
    first=$(($(scaled_row 328 "$h") - 3))
    last=$(($(scaled_row 333 "$h") + 3))
    for row in $(seq "$first" "$last"); do
        [ "$(differing "$a" "$b" "${w}x1+$x+$((y + row))")" = 0 ] && still_rows=$((still_rows + 1))
    done
    low_top=$((last + 3))
    moving=$(differing "$a" "$b" "${w}x$((h - low_top))+$x+$((y + low_top))")
    colours=$(convert "$X_SESSION_WORK/$a.png" -crop "${w}x$(scaled_row 320 "$h")+$x+$y" +repage -format '%k' info:)
    log "$a/$b: $moving pixels of the lower band changed; $still_rows still rows about canvas rows 328-332; $colours colours above"
    [ "$still_rows" -ge 1 ] || fail "$a/$b: no row about canvas rows 328-332 stood still: not the picture's plain band"
    [ "${moving:-0}" -gt 200 ] || fail "$a/$b: the lower band did not move (${moving:-0} pixels)"
    [ "${colours:-0}" -gt 300 ] || fail "$a/$b: only ${colours:-0} colours above the band: no picture"
}

# expect_captions NAME X Y W H: orange caption pixels in both bottom corners of the area.
expect_captions() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 left right
    left=$(colour_count "$name" "$((w / 3))x40+$x+$((y + h - 40))" 'rgb(255,160,0)' 8%)
    right=$(colour_count "$name" "$((w / 3))x40+$((x + w - w / 3))+$((y + h - 40))" 'rgb(255,160,0)' 8%)
    log "$name: caption pixels bottom left $left, bottom right $right"
    [ "$left" -gt 20 ] && [ "$right" -gt 20 ] || fail "$name: the captions are not in both bottom corners ($left, $right)"
}

# geometry_of WINDOW: "x y width height map-state" of an X window.
geometry_of() {
    xwininfo -id "$1" 2>/dev/null | awk -F: '
        /Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
        /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 } /Map State/ { gsub(/ /, "", $2); m = $2 }
        END { print x, y, w, h, m }'
}
