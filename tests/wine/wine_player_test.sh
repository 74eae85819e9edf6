#!/usr/bin/env bash
# Wine test of the Windows program tavrelle.exe in a 1024x768 virtual desktop:
#   1. the window's 720x540 client area shows the animated picture: between two screenshots the
#      lower band (rows 333 and below) changes and rows 328-332, which only the plain copy of the
#      picture touches, do not;
#   2. Alt+Enter, typed as a person types it (Alt and Enter pressed, both released), switches to
#      full screen (the window covers the whole display, without its menu) with the picture still
#      animated, and Alt+Enter again brings the 720x540 window back, animated, with no menu
#      holding the keyboard;
#   3. T switches to full screen without stretching: the 720x540 picture sits in the middle of the
#      display on black and moves; T again returns to the animated window;
#   4. Alt alone and F10 alone open the menu bar (its File title lights up and a menu's modal
#      loop runs); Esc leaves it without ending the program, and the picture moves again;
#   5. M turns on the digit mosaic: the picture turns into solid 8x16 cells, so far fewer pixels
#      differ from their left neighbour;
#   6. Esc ends the process with exit status 0.
# The checks of rows 328-332 keep clear of the overlay picture's fade (see avoid_overlay).
# Usage: wine_player_test.sh PROGRAM_BUILD_DIR PROBE_BUILD_DIR WINE_PREFIX WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"

program_build=$1
probe_dir=$2
prefix=$3
work=$4
mkdir -p "$work"
rm -f "$work"/*.png
WINE_SESSION_LOGDIR=$work

exe=$(find "$program_build" -name tavrelle.exe -not -path '*/host-tools/*' -not -path '*/CMakeFiles/*' | head -n 1)
[ -n "$exe" ] || die "the Windows build under $program_build has no tavrelle.exe"
log "program: $exe"

# Statically linked: the exe may import system DLLs only, never the compiler's runtime DLLs.
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')
    log "imports: $imports"
    case " ${imports,,}" in
    *libstdc++* | *libgcc* | *libwinpthread*) die "tavrelle.exe needs the compiler's runtime DLLs ($imports): link it with -static" ;;
    esac
fi

wine_tools_find
wine_prefix_use "$prefix"
trap wine_session_stop EXIT
wine_session_start "$probe_dir/inspect.exe"

wine_start "$exe" "$work/tavrelle.log"
pid=$WINE_PROGRAM_PID
WINE_SHOTS=$work
WINE_PICTURE_STARTED=$SECONDS
started=$WINE_PICTURE_STARTED
if ! wait_for_window Tavrelle 60 "$pid"; then
    if wait_for_exit "$pid" 1; then
        die "tavrelle.exe ended with status $WINE_EXIT_STATUS before showing its window ($(cat "$work/tavrelle.log"))"
    fi
    die "the Tavrelle window did not appear within 60 s"
fi

client_origin() { IFS=, read -r cx cy cw ch <<<"$(inspect_value client)"; }

# left_neighbour_changes FILE WxH+X+Y: pixels that differ from the pixel to their left, per mille.
left_neighbour_changes() {
    local file=$1 w h x y
    IFS='x+' read -r w h x y <<<"$2"
    local changed
    changed=$(region_difference "$file" "$file" "${w}x${h}+$x+$y" "${w}x${h}+$((x + 1))+$y")
    echo $((changed * 1000 / (w * h)))
}

# --- 1. the window
client_origin
log "window client area at $cx,$cy size ${cw}x${ch}, screen $(inspect_value screen), menu $(inspect_value menu)"
[ "$cw" = 720 ] && [ "$ch" = 540 ] || die "the client area is ${cw}x${ch}, expected 720x540"
[ "$(inspect_value menu)" = 1 ] || die "the window has no menu"
avoid_overlay
shoot_pair window "$cx" "$cy" 720 540
expect_animated window "$cx" "$cy" 720 540
window_x=$cx
window_y=$cy

# in_full_screen: the window covers the whole display and has no menu.
in_full_screen() {
    wine_inspect Tavrelle
    screen_size=$(inspect_value screen)
    screen_size=${screen_size%x*}
    [ "$(inspect_value client)" = "0,0,${screen_size/x/,}" ] && [ "$(inspect_value menu)" = 0 ]
}
# in_window: the 720x540 client area with its menu.
in_window() {
    wine_inspect Tavrelle
    client_origin
    [ "$cw" = 720 ] && [ "$ch" = 540 ] && [ "$(inspect_value menu)" = 1 ]
}
window_state() {
    printf 'client %s, screen %s, menu %s, menu mode %s' "$(inspect_value client)" "$(inspect_value screen)" \
        "$(inspect_value menu)" "$(inspect_value menumode)"
}
# in_menu_mode / out_of_menu_mode: whether a menu's modal loop has the program's keyboard.
in_menu_mode() { wine_inspect Tavrelle; [ "$(inspect_value menumode)" = 1 ]; }
out_of_menu_mode() { wine_inspect Tavrelle; [ "$(inspect_value window)" = found ] && [ "$(inspect_value menumode)" = 0 ]; }
# expect_no_menu_mode STEP: after a switch, no menu holds the keyboard (the animation would stand still).
expect_no_menu_mode() {
    out_of_menu_mode || die "$1: the window's menu took the keyboard and the animation stopped ($(window_state))"
}

# --- 2. full screen and back
wait_for_input_ready Tavrelle 20
press_until 24 in_full_screen alt+Return || die "Alt+Enter: no full screen ($(window_state))"
full_w=${screen_size%x*}
full_h=${screen_size#*x}
log "full screen: mode $(inspect_value screen), window covers it without a menu"
expect_no_menu_mode "Alt+Enter to full screen"
avoid_overlay
shoot_pair full-screen 0 0 "$full_w" "$full_h"
expect_animated full-screen 0 0 "$full_w" "$full_h"

wait_for_input_ready Tavrelle 20
press_until 24 in_window alt+Return || die "second Alt+Enter: the window did not come back ($(window_state))"
log "back in the window at $cx,$cy (was $window_x,$window_y)"
[ "$cx,$cy" = "$window_x,$window_y" ] || die "the window came back at $cx,$cy instead of $window_x,$window_y"
sleep 1  # a menu opened by Alt's release would take the keyboard by now
expect_no_menu_mode "Alt+Enter back to the window"
avoid_overlay
shoot_pair window-again "$cx" "$cy" 720 540
expect_animated window-again "$cx" "$cy" 720 540

# --- 3. T: full screen without stretching, the 720x540 picture centred on black, and T back
wait_for_input_ready Tavrelle 20
press_until 24 in_full_screen t || die "T: no full screen ($(window_state))"
left=$(((full_w - 720) / 2))
top=$(((full_h - 540) / 2))
shoot_pair centred "$left" "$top" 720 540
for corner in "${left}x${top}+0+0" "${left}x${top}+$((left + 720))+0" "$((full_w - 2 * left))x$((top - 1))+$left+0"; do
    colours=$(region_distinct_colours "$work/centred-a.png" "$corner")
    rgb=$(convert "$work/centred-a.png[$corner]" -format '%[fx:int(255*maxima.r)] %[fx:int(255*maxima.g)] %[fx:int(255*maxima.b)]' info:)
    [ "$colours" = 1 ] && [ "$rgb" = "0 0 0" ] || die "T: the border $corner around the centred picture is not black ($colours colours, brightest $rgb)"
done
moving=$(region_difference "$work/centred-a.png" "$work/centred-b.png" "720x200+$left+$((top + 340))")
log "T: picture centred at $left,$top on black, $moving pixels of its lower band changed"
[ "${moving:-0}" -gt 500 ] || die "T: the centred picture is not animated"
wait_for_input_ready Tavrelle 20
press_until 24 in_window t || die "second T: the window did not come back ($(window_state))"
expect_no_menu_mode "T back to the window"
avoid_overlay
shoot_pair window-after-t "$cx" "$cy" 720 540
expect_animated window-after-t "$cx" "$cy" 720 540

# --- 4. Alt alone and F10 alone open the menu bar; Esc leaves it and the program goes on
# The File title sits at the left end of the menu bar, the 18 rows above the client area.
file_title="30x16+$((cx + 1))+$((cy - 17))"
for menu_key in alt F10; do
    wait_for_input_ready Tavrelle 20
    press_until 24 in_menu_mode "$menu_key" || die "$menu_key alone did not open the menu bar ($(window_state))"
    screenshot "$work/menu-$menu_key.png"
    lit=$(region_difference "$work/window-after-t-a.png" "$work/menu-$menu_key.png" "$file_title")
    log "$menu_key alone: menu mode, $lit pixels of the File title lit"
    [ "${lit:-0}" -gt 50 ] || die "$menu_key alone: menu mode without the File title lit ($lit pixels changed)"
    press_until 24 out_of_menu_mode Escape || die "Esc did not leave the menu bar ($(window_state))"
    wait_for_exit "$pid" 1 && die "Esc in the menu bar ended the program (status $WINE_EXIT_STATUS)"
    screenshot "$work/menu-$menu_key-left.png"
    unlit=$(region_difference "$work/window-after-t-a.png" "$work/menu-$menu_key-left.png" "$file_title")
    [ "${unlit:-0}" = 0 ] || die "Esc left the File title lit after $menu_key ($unlit pixels differ)"
    avoid_overlay
    shoot_pair "after-$menu_key" "$cx" "$cy" 720 540
    expect_animated "after-$menu_key" "$cx" "$cy" 720 540
done

# --- 5. the digit mosaic
area="704x300+$((cx + 8))+$((cy + 8))"
picture_changes=$(left_neighbour_changes "$work/window-again-a.png" "$area")
wait_for_input_ready Tavrelle 20
send_keys m
sleep 2.5
screenshot "$work/mosaic.png"
mosaic_changes=$(left_neighbour_changes "$work/mosaic.png" "$area")
log "pixels differing from their left neighbour: picture $picture_changes per mille, mosaic $mosaic_changes per mille"
[ "$mosaic_changes" -le 200 ] || die "M: no digit mosaic ($mosaic_changes per mille of the pixels differ from their left neighbour)"
[ "$picture_changes" -ge $((2 * mosaic_changes)) ] ||
    die "M: the picture did not change into cells (picture $picture_changes, mosaic $mosaic_changes per mille)"

# --- 6. Esc
wait_for_input_ready Tavrelle 20
send_keys Escape
wait_for_exit "$pid" 20 || die "tavrelle.exe did not end within 20 s of Esc"
[ "$WINE_EXIT_STATUS" = 0 ] || die "tavrelle.exe ended with status $WINE_EXIT_STATUS ($(cat "$work/tavrelle.log"))"
log "Esc ended tavrelle.exe with status 0, $((SECONDS - started)) s after start"
echo "PASSED"
