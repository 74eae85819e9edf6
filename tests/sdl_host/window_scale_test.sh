#!/usr/bin/env bash
# The player on a high-density desktop: a virtual X server whose resources say Xft.dpi: 192 (a
# scale factor of 2), with openbox. The window must be twice the size in each direction
# (1440 x 1080 below a 40-pixel menu bar), the picture must fill it and animate, and the pointer
# must land where the program expects: a click on File (drawn twice the size) opens its popup,
# a click on its About item shows the About box. Esc closes the box and then ends the player.
# On both roads of presentation (TAVRELLE_PRESENT=software and gpu).
# Usage: window_scale_test.sh PATH/TO/tavrelle. Exit 0 pass, 1 fail, 77 skipped.
set -u
player=${1:?usage: window_scale_test.sh PATH/TO/tavrelle}
scale=2
for tool in Xvfb openbox xdotool xwininfo xprop xrdb import convert compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/tavrelle-scale.XXXXXX)
xvfb_pid="" wm_pid="" player_pid=""
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
}
cleanup() { stop "$player_pid"; stop "$wm_pid"; stop "$xvfb_pid"; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -s "$work/player.log" ] && sed 's/^/  player: /' "$work/player.log"; exit 1; }

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"
echo "Xft.dpi: 192" | xrdb -merge || fail "xrdb could not set Xft.dpi"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done

geometry() {
  xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
    /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 } END { print x, y, w, h }'
}
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "screenshot $1 failed"; }
about_box() { xwininfo -root -tree | awk '$2 == "\"About\":" { print $1; exit }'; }

for road in software gpu; do
  echo "--- the $road road"
  # Mesa's GL, which the gpu road loads and unloads at run time, keeps allocations at exit that a
# sanitised player reports without a library name to suppress them by: leaks are checked on
# the software road.
leaks=""
[ "$road" = gpu ] && leaks=":detect_leaks=0"
LSAN_OPTIONS="$LSAN_OPTIONS$leaks" TAVRELLE_PRESENT=$road "$player" >"$work/player.log" 2>&1 &
  player_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Tavrelle" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$player_pid" 2>/dev/null || fail "the player ended before showing its window"
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window within 20 s"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  read -r wx wy ww wh < <(geometry)
  for _ in $(seq 20); do
    sleep 0.5
    read -r nx ny nw nh < <(geometry)
    [ "$nx,$ny,$nw,$nh" = "$wx,$wy,$ww,$wh" ] && break
    wx=$nx wy=$ny ww=$nw wh=$nh
  done
  echo "window at $wx,$wy, ${ww}x${wh}"
  [ "$ww,$wh" = "$((720 * scale)),$(((540 + 20) * scale))" ] || fail "the window is ${ww}x${wh}, not $((720 * scale))x$(((540 + 20) * scale))"
  # The picture fills the scaled client area and animates below its still rows.
  shot one
  sleep 1
  shot two
  crop="$((720 * scale))x$((150 * scale))+$wx+$((wy + (20 + 340) * scale))"
  convert "$work/one.png" -crop "$crop" +repage "$work/a.png" && convert "$work/two.png" -crop "$crop" +repage "$work/b.png"
  moving=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | awk '{ print int($1) }')
  corner=$(convert "$work/two.png" -crop "$((100 * scale))x$((100 * scale))+$((wx + 620 * scale))+$((wy + (20 + 20) * scale))" +repage \
    -format '%[fx:int(1000*standard_deviation)]' info:)
  echo "pixels changed in the lower picture: $moving; picture spread near the client's right edge: $corner"
  [ "$moving" -gt 10000 ] || fail "the scaled window shows no animation"
  [ "$corner" -gt 5 ] || fail "the picture does not reach the scaled client area's right part"
  # File, at the menu's own (16, 10) scaled; its popup in the face colour below the bar.
  xdotool mousemove $((wx + 16 * scale)) $((wy + 10 * scale)) click 1
  opened=""
  for _ in $(seq 20); do
    sleep 0.25
    shot menu
    face=$(convert "$work/menu.png" -crop "$((100 * scale))x$((60 * scale))+$((wx + 4 * scale))+$((wy + 24 * scale))" +repage \
      -fx 'abs(r-0xD4/255)<0.02 && abs(g-0xD0/255)<0.02 && abs(b-0xC8/255)<0.02' -format '%[fx:int(100*mean)]' info:)
    [ "$face" -ge 50 ] && { opened=yes; break; }
  done
  echo "menu face colour under the File title after a click: $face%"
  [ -n "$opened" ] || fail "a click on the scaled File title did not open its popup"
  xdotool mousemove $((wx + 40 * scale)) $((wy + (20 + 2 + 8 + 10) * scale)) click 1
  about=""
  for _ in $(seq 50); do about=$(about_box); [ -n "$about" ] && break; sleep 0.2; done
  [ -n "$about" ] || fail "a click on the scaled About item showed no About box"
  xdotool windowactivate --sync "$about" >/dev/null 2>&1
  xdotool key Escape
  for _ in $(seq 50); do [ -n "$(about_box)" ] || { about=""; break; }; sleep 0.2; done
  [ -z "$about" ] || fail "Esc did not close the About box"
  sleep 0.5
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key Escape
  for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$player_pid" 2>/dev/null && fail "Esc did not end the player"
  wait "$player_pid"
  status=$?
  player_pid=""
  [ "$status" -eq 0 ] || fail "the player ended with status $status"
  grep -q "presenting through the $road road" "$work/player.log" || fail "the player did not take the $road road"
done
echo "PASS"
