#!/usr/bin/env bash
# Wine test of the screen saver tavrelle.scr in a 1024x768 virtual desktop, as the system starts it:
#   1. "/s": the Tavrelle window covers the whole display without a menu and shows the animated
#      picture stretched over it (its lower band moves between two shots, rows 328-332 stand
#      still); the first key ends it with exit status 0;
#   2. "/p HWND" with the window of preview_pane.exe (a plain green client area of 480x360): the
#      program's window is a visible child covering that client area, it opens no window of its
#      own and keeps drawing; where the system shows a child window drawn by another process (a
#      plain red one tells first), the animated picture covers the pane, none of the green is
#      left and the captions sit in its bottom corners; closing the pane ends tavrelle.scr with
#      status 0;
#   3. "/c": the About box comes up as the settings dialog, and closing it ends the program with
#      status 0 without any other window.
# Usage: wine_screen_saver_test.sh PROGRAM_BUILD_DIR PROBE_BUILD_DIR WINE_PREFIX WORK_DIR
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
WINE_SHOTS=$work

scr=$(find "$program_build" -name tavrelle.scr -not -path '*/host-tools/*' -not -path '*/CMakeFiles/*' | head -n 1)
[ -n "$scr" ] || die "the Windows build under $program_build has no tavrelle.scr"
log "screen saver: $scr"

wine_tools_find
wine_prefix_use "$prefix"
trap wine_session_stop EXIT
wine_session_start "$probe_dir/inspect.exe"

client_of() { # client_of CLASS: cx cy cw ch of the class's window
    wine_inspect "$1"
    IFS=, read -r cx cy cw ch <<<"$(inspect_value client)"
}

# --- 1. /s
wine_start "$scr" "$work/saver.log" /s
saver=$WINE_PROGRAM_PID
WINE_PICTURE_STARTED=$SECONDS
wait_for_window Tavrelle 60 "$saver" || die "tavrelle.scr /s showed no window within 60 s ($(cat "$work/saver.log"))"
covering=""
for _ in $(seq 40); do
    client_of Tavrelle
    if [ "$cx,$cy,$cw,$ch" = "0,0,1024,768" ] && [ "$(inspect_value menu)" = 0 ]; then
        covering=yes
        break
    fi
    sleep 0.5
done
[ -n "$covering" ] || die "/s: the window does not cover the display without a menu (client $cx,$cy ${cw}x$ch, menu $(inspect_value menu))"
log "/s: the window covers the 1024x768 display without a menu"
avoid_overlay
shoot_pair saver 0 0 1024 768
expect_animated saver 0 0 1024 768
wait_for_input_ready Tavrelle 20
send_keys x
wait_for_exit "$saver" 20 || die "/s: a key did not end tavrelle.scr within 20 s"
[ "$WINE_EXIT_STATUS" = 0 ] || die "/s: tavrelle.scr ended with status $WINE_EXIT_STATUS ($(cat "$work/saver.log"))"
log "/s: a key ended it with status 0, $((SECONDS - WINE_PICTURE_STARTED)) s after start"

# --- 2. /p HWND
wine_start "$probe_dir/preview_pane.exe" "$work/pane.log" 480 360
pane=$WINE_PROGRAM_PID
wait_for_window TavrellePreviewPane 60 "$pane" || die "preview_pane.exe showed no window ($(cat "$work/pane.log"))"
hwnd=""
for _ in $(seq 20); do
    hwnd=$(tr -d '\r' <"$work/pane.log" | grep -E '^[0-9]+$' | head -n 1 || true)
    [ -n "$hwnd" ] && break
    sleep 0.2
done
[ -n "$hwnd" ] || die "preview_pane.exe printed no window handle ($(cat "$work/pane.log"))"
client_of TavrellePreviewPane
pane_area="${cw}x${ch}+$cx+$cy"
log "preview pane $hwnd: client area $pane_area"
[ "$cw,$ch" = "480,360" ] || die "the preview pane's client area is ${cw}x$ch, not 480x360"

# Whether this system shows a window drawn by a process other than its parent's: a plain red
# child put into the pane by another process tells. (Wine 8 does not: such a window draws into
# nothing, so there the picture in the pane cannot be seen on a screenshot.)
wine_start "$probe_dir/preview_pane.exe" "$work/red-child.log" child "$hwnd"
red_child=$WINE_PROGRAM_PID
red=0
for _ in $(seq 20); do
    sleep 0.5
    screenshot "$work/red-child.png"
    red=$(colour_count "$work/red-child.png" "$((cw / 2))x$((ch / 2))+$cx+$cy" 'rgb(255,0,0)' 2%)
    [ "$red" -gt $((cw * ch / 8)) ] && break
done
kill "$red_child" 2>/dev/null || true
wait_for_exit "$red_child" 20 || die "the red child window's program did not end"
children_shown=no
[ "$red" -gt $((cw * ch / 8)) ] && children_shown=yes
log "a child window drawn by another process shows: $children_shown ($red red pixels)"

wine_start "$scr" "$work/preview.log" /p "$hwnd"
preview=$WINE_PROGRAM_PID
WINE_PICTURE_STARTED=$SECONDS
# The picture's window: a visible child of the pane covering its client area.
placed=""
for _ in $(seq 60); do
    kill -0 "$preview" 2>/dev/null || die "tavrelle.scr /p ended early ($(cat "$work/preview.log"))"
    wine_inspect TavrellePreviewPane
    if [ "$(inspect_value child)" = "Tavrelle,1,$cx,$cy,$cw,$ch" ]; then
        placed=yes
        break
    fi
    sleep 0.5
done
[ -n "$placed" ] || die "/p: no Tavrelle window over the pane's client area (child $(inspect_value child))"
log "/p: the Tavrelle window covers the pane's client area as its child"
wine_inspect Tavrelle
[ "$(inspect_value window)" = absent ] || die "/p: tavrelle.scr opened a top-level window of its own"

if [ "$children_shown" = yes ]; then
    green=$((cw * ch))
    for _ in $(seq 60); do
        screenshot "$work/preview-first.png"
        green=$(colour_count "$work/preview-first.png" "$pane_area" 'rgb(0,160,0)' 2%)
        [ "$green" -lt 100 ] && break
        sleep 0.5
    done
    log "/p: $green pixels of the pane's green left"
    [ "$green" -lt 100 ] || die "/p: the picture does not cover the pane ($green green pixels left)"
    avoid_overlay
    shoot_pair preview "$cx" "$cy" "$cw" "$ch"
    expect_animated preview "$cx" "$cy" "$cw" "$ch"
    corner_h=40
    left=$(colour_count "$work/preview-a.png" "$((cw / 3))x$corner_h+$cx+$((cy + ch - corner_h))" 'rgb(255,160,0)' 8%)
    right=$(colour_count "$work/preview-a.png" "$((cw / 3))x$corner_h+$((cx + cw - cw / 3))+$((cy + ch - corner_h))" \
        'rgb(255,160,0)' 8%)
    log "/p: caption pixels in the bottom-left corner $left, bottom-right $right"
    [ "$left" -gt 20 ] && [ "$right" -gt 20 ] || die "/p: the captions are not in the pane's bottom corners ($left, $right)"
else
    log "/p: this system does not show a child window of another process's window: the pixels are not checked"
    sleep 3
    kill -0 "$preview" 2>/dev/null || die "/p: tavrelle.scr ended while drawing ($(cat "$work/preview.log"))"
fi

timeout 30 "$TAVRELLE_WINE" "$WINE_SESSION_INSPECT" TavrellePreviewPane close >/dev/null 2>&1 || true
wait_for_exit "$pane" 20 || die "the preview pane did not close"
wait_for_exit "$preview" 20 || die "/p: tavrelle.scr did not end within 20 s of its pane"
[ "$WINE_EXIT_STATUS" = 0 ] || die "/p: tavrelle.scr ended with status $WINE_EXIT_STATUS ($(cat "$work/preview.log"))"
log "/p: closing the pane ended it with status 0"

# --- 3. /c
wine_start "$scr" "$work/settings.log" /c
settings=$WINE_PROGRAM_PID
wait_for_window '#32770' 60 "$settings" || die "/c showed no dialog ($(cat "$work/settings.log"))"
screenshot "$work/settings.png"
wine_inspect Tavrelle
[ "$(inspect_value window)" = absent ] || die "/c: tavrelle.scr opened its main window"
timeout 30 "$TAVRELLE_WINE" "$WINE_SESSION_INSPECT" '#32770' close >/dev/null 2>&1 || true
wait_for_exit "$settings" 20 || die "/c: closing the About box did not end tavrelle.scr"
[ "$WINE_EXIT_STATUS" = 0 ] || die "/c: tavrelle.scr ended with status $WINE_EXIT_STATUS"
log "/c: the About box came up and closing it ended the program with status 0"
echo "PASSED"
