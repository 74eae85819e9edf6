#!/usr/bin/env bash
# Wine test of the display probe (tests/wine/probe): a window with a live DirectDraw picture,
# full screen in the desktop's mode, at 800x600x32 and at 800x600x16, back to the window, and Esc
# ending the process with status 0.
# Usage: wine_probe_test.sh PROBE_BUILD_DIR WINE_PREFIX WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"

probe_dir=$1
prefix=$2
work=$3
mkdir -p "$work"
rm -f "$work"/*.png
WINE_SESSION_LOGDIR=$work

wine_tools_find
wine_prefix_use "$prefix"
trap wine_session_stop EXIT
wine_session_start "$probe_dir/inspect.exe"

wine_start "$probe_dir/probe.exe" "$work/probe.log"
pid=$WINE_PROGRAM_PID
wait_for_window TavrelleProbe 60 "$pid" || die "the probe window did not appear (log: $(cat "$work/probe.log"))"

# Client origin and size in desktop coordinates.
client_origin() {
    IFS=, read -r cx cy cw ch <<<"$(inspect_value client)"
}

# bars_shown SHOT X Y W H MAX_ERROR GREY: whether the four bars of the picture, mapped onto that
# area, are on the shot; BARS_WRONG says which one is not.
bars_shown() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 tol=$6 grey=$7
    local colours=("255 0 0" "0 255 0" "0 0 255" "$grey")
    local i px py got
    for i in 0 1 2 3; do
        px=$((x + (w * (2 * i + 1)) / 8))
        py=$((y + (h * 50) / 540))
        got=$(pixel_rgb "$shot" "$px" "$py")
        if ! colour_near "$got" "${colours[i]}" "$tol"; then
            BARS_WRONG="bar $i at ($px,$py) is ($got), expected (${colours[i]})"
            return 1
        fi
    done
}

expect_bars() {
    bars_shown "$@" || die "$1: $BARS_WRONG"
}

# expect_live SHOT_A SHOT_B X Y W H: fixed top part, moving lower part.
expect_live() {
    local top_rows=$(((($6) * 90) / 540)) low_top=$(($4 + ($6 * 110) / 540)) low_rows=$((($6 * 420) / 540))
    local still moving
    still=$(region_difference "$1" "$2" "${5}x${top_rows}+$3+$4")
    moving=$(region_difference "$1" "$2" "${5}x${low_rows}+$3+$low_top")
    [ "$still" = 0 ] || die "$1/$2: the fixed bars changed between the shots ($still pixels)"
    [ "${moving:-0}" -gt 1000 ] || die "$1/$2: the moving part did not move (${moving:-0} pixels changed)"
}

# shoot_pair NAME X Y W H MAX_ERROR GREY: two shots 0.4 s apart, the first once the bars show on
# the area.
shoot_pair() {
    local name=$1
    shift
    sleep 0.7
    shoot_when "$work/$name-a.png" bars_shown "$@"
    sleep 0.4
    screenshot "$work/$name-b.png"
}

client_origin
log "window client area at $cx,$cy size ${cw}x${ch}, screen $(inspect_value screen)"
[ "$cw" = 720 ] && [ "$ch" = 540 ] || die "client area is ${cw}x${ch}, expected 720x540"
shoot_pair window "$cx" "$cy" 720 540 2 "127 127 127"
expect_bars "$work/window-a.png" "$cx" "$cy" 720 540 2 "127 127 127"
expect_live "$work/window-a.png" "$work/window-b.png" "$cx" "$cy" 720 540
log "windowed picture is live"

# full_screen KEY WIDTH HEIGHT GREY_EXPECTED TOLERANCE NAME
# in_mode WIDTH HEIGHT: the display has that size and the probe's window covers it.
want_w=0
want_h=0
in_mode() {
    wine_inspect TavrelleProbe
    case "$(inspect_value screen)" in "${want_w}x${want_h}"x*) ;; *) return 1 ;; esac
    [ "$(inspect_value client)" = "0,0,$want_w,$want_h" ]
}

full_screen() {
    want_w=$2
    want_h=$3
    wait_for_input_ready TavrelleProbe 20
    press_until 30 in_mode "$1" ||
        die "key $1: no full screen at ${2}x${3} (screen $(inspect_value screen), client $(inspect_value client))"
    shoot_pair "$6" 0 0 "$2" "$3" "$5" "$4"
    expect_bars "$work/$6-a.png" 0 0 "$2" "$3" "$5" "$4"
    expect_live "$work/$6-a.png" "$work/$6-b.png" 0 0 "$2" "$3"
    log "full screen ${2}x${3} ($6) is live"
}

full_screen f 1024 768 "127 127 127" 2 desktop-mode
full_screen 1 800 600 "127 127 127" 2 mode-800x600x32
full_screen 2 800 600 "123 125 123" 4 mode-800x600x16
grey16=$(pixel_rgb "$work/mode-800x600x16-a.png" 700 50)
[ "$grey16" != "127 127 127" ] || die "800x600x16 shows the grey bar unquantised: not a 16-bit mode"

in_window() {
    wine_inspect TavrelleProbe
    case "$(inspect_value screen)" in 1024x768x*) ;; *) return 1 ;; esac
    client_origin
    [ "$cw" = 720 ] && [ "$ch" = 540 ]
}
wait_for_input_ready TavrelleProbe 20
press_until 30 in_window w || die "key w: the window did not come back (screen $(inspect_value screen), client $(inspect_value client))"
sleep 0.5
wine_inspect TavrelleProbe
client_origin
[ "$cw" = 720 ] && [ "$ch" = 540 ] || die "back in the window the client area is ${cw}x${ch}"
shoot_pair window-again "$cx" "$cy" 720 540 2 "127 127 127"
expect_bars "$work/window-again-a.png" "$cx" "$cy" 720 540 2 "127 127 127"
expect_live "$work/window-again-a.png" "$work/window-again-b.png" "$cx" "$cy" 720 540
log "back in the window, picture live"

wait_for_input_ready TavrelleProbe 20
send_keys Escape
wait_for_exit "$pid" 20 || die "the probe did not end within 20 s of Esc"
[ "$WINE_EXIT_STATUS" = 0 ] || die "the probe ended with status $WINE_EXIT_STATUS (log: $(cat "$work/probe.log"))"
log "Esc ended the probe with status 0"
echo "PASSED"
