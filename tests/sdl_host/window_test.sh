#!/usr/bin/env bash
# The player in a real window: starts it on a virtual X server (Xvfb, with openbox as the window
# manager so that full screen works as on a desktop), drives it with xdotool and checks
# screenshots taken with ImageMagick:
#   1. the window shows the animated picture: between two shots the canvas changes below row 333
#      and stays the same in rows 328-332;
#   2. P shows the info line (white text on black at the canvas's top-left corner);
#   3. Alt+Enter goes full screen (the window covers the screen) and Alt+Enter comes back to the
#      same place;
#   4. a window moved by the window manager stays where it was put and goes on showing the
#      picture there;
#   5. the menu bar's File popup opens on a click and its About item shows the About box, which
#      Esc closes;
#   6. Esc ends the process with status 0.
# All of it twice, once on each road of presentation (TAVRELLE_PRESENT=software, painted into the
# window's framebuffer; TAVRELLE_PRESENT=gpu, drawn by the renderer, here Mesa's software GL),
# and then the two roads' shots must agree where the picture stands still: exactly in the window,
# and within a scaler's rounding in full screen.
# Usage: window_test.sh PATH/TO/tavrelle. Exit 0 pass, 1 fail, 77 skipped (no Xvfb or tools).
# With TAVRELLE_WINDOW_TEST_KEEP set, the screenshots and logs stay for a look afterwards.
# Every wait is bounded; Xvfb, openbox and the player are stopped on every way out.
set -u

player=${1:?usage: window_test.sh PATH/TO/tavrelle}
canvas_width=720
canvas_height=540
menu_height=20        # the menu bar the host draws above the client area
screen_width=1024
screen_height=768

for tool in Xvfb openbox xdotool xwininfo xprop import convert compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
[ -x "$player" ] || { echo "FAIL: no player at $player"; exit 1; }

work=$(mktemp -d /tmp/tavrelle-window.XXXXXX)
xvfb_pid=""
wm_pid=""
player_pid=""

stop() {  # stop one process we started, by its id, waiting a little before insisting
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
cleanup() {
  stop "$player_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  if [ -n "${TAVRELLE_WINDOW_TEST_KEEP:-}" ]; then echo "shots and logs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*"
  [ -s "$work/player.log" ] && sed 's/^/  player: /' "$work/player.log"
  exit 1
}

# --- the X server: it picks a free display number and writes it to the pipe
Xvfb -displayfd 3 -screen 0 ${screen_width}x${screen_height}x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy
# A sanitised player reports leaks at exit; the system libraries' own are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"

# --- the window manager, ready once it names itself on the root window
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

# --- the player, on one road
run_road() {
road=$1
# Mesa's GL, which the gpu road loads and unloads at run time, keeps allocations at exit that a
# sanitised player reports without a library name to suppress them by: leaks are checked on
# the software road.
leaks=""
[ "$road" = gpu ] && leaks=":detect_leaks=0"
LSAN_OPTIONS="$LSAN_OPTIONS$leaks" TAVRELLE_PRESENT=$road "$player" >"$work/player.log" 2>&1 &
player_pid=$!
echo "--- the $road road"

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "Tavrelle" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$player_pid" 2>/dev/null || fail "the player ended before showing its window"
  sleep 0.2
done
[ -n "$window" ] || fail "no window titled Tavrelle within 20 s"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window" >/dev/null 2>&1

geometry() {  # prints "x y width height" of the window's inside, on the screen
  xwininfo -id "$window" | awk -F: '
    /Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
    /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 }
    END { print x, y, w, h }'
}
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "screenshot $1 failed"; cp "$work/$1.png" "$work/$road-$1.png"; }
# Differing pixels of rows [first, last] of the canvas between two shots.
rows_differ() {
  local a=$1 b=$2 first=$3 last=$4
  local crop="${canvas_width}x$((last - first + 1))+${canvas_x}+$((canvas_y + first))"
  convert "$work/$a.png" -crop "$crop" +repage "$work/crop-a.png" || fail "crop of $a failed"
  convert "$work/$b.png" -crop "$crop" +repage "$work/crop-b.png" || fail "crop of $b failed"
  compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 | awk '{ print int($1) }'
}

# Wait until the window stands still where the window manager put it.
read -r wx wy ww wh < <(geometry)
for _ in $(seq 20); do
  sleep 0.5
  read -r nx ny nw nh < <(geometry)
  [ "$nx,$ny,$nw,$nh" = "$wx,$wy,$ww,$wh" ] && break
  wx=$nx wy=$ny ww=$nw wh=$nh
done
[ "$ww" = "$canvas_width" ] || fail "window is $ww wide, not $canvas_width"
[ "$wh" = "$((canvas_height + menu_height))" ] || fail "window is $wh high, not $((canvas_height + menu_height))"
canvas_x=$wx
canvas_y=$((wy + menu_height))
canvas_x0=$canvas_x canvas_y0=$canvas_y  # where the first shots have the canvas
echo "window $window at $wx,$wy, ${ww}x${wh}"

# --- 1. the animated picture (a few tries: the first frames may still be on their way; the
# overlay's first fade, 30 s after start, is far off)
animated=""
shot one
for attempt in $(seq 8); do
  sleep 1
  shot two
  moving=$(rows_differ one two 333 $((canvas_height - 40)))
  still=$(rows_differ one two 328 332)
  echo "pixels changed: rows 333-$((canvas_height - 40)): $moving, rows 328-332: $still"
  if [ "$moving" -gt 1000 ] && [ "$still" -eq 0 ]; then animated=yes; break; fi
  mv "$work/two.png" "$work/one.png"
done
[ -n "$animated" ] || fail "no animation below row 333 with rows 328-332 standing still"

# --- 2. the info line: white text on black in rows 4-19 from column 4 (its text is refreshed
# every 500 ms, the first time half a second after P)
info_ratio() {  # share of black or white pixels in the info line's place
  convert "$work/$1.png" -crop "160x16+$((canvas_x + 4))+$((canvas_y + 4))" +repage \
    -fx '(r<0.02 && g<0.02 && b<0.02) || (r>0.98 && g>0.98 && b>0.98)' -format '%[fx:int(100*mean)]' info:
}
before=$(info_ratio two)
xdotool key p
for _ in $(seq 20); do
  sleep 0.5
  shot info
  after=$(info_ratio info)
  [ "$after" -ge 90 ] && break
done
echo "black or white in the info line's place: $before% before P, $after% after"
[ "$after" -ge 90 ] && [ "$before" -lt 60 ] || fail "P did not show the info line ($before% -> $after%)"
xdotool key p

# --- 3. full screen and back
xdotool key alt+Return
full=""
for _ in $(seq 50); do
  read -r fx fy fw fh < <(geometry)
  if [ "$fw" = "$screen_width" ] && [ "$fh" = "$screen_height" ]; then full=yes; break; fi
  sleep 0.2
done
[ -n "$full" ] || fail "Alt+Enter did not cover the screen (window ${fw}x${fh})"
sleep 1
shot full
corner=$(convert "$work/full.png" -crop 200x150+0+0 +repage -format '%[fx:int(1000*standard_deviation)]' info:)
echo "full screen: ${fw}x${fh}, picture spread in the top-left corner: $corner"
[ "$corner" -gt 5 ] || fail "the full-screen picture does not reach the screen's corner"
kill -0 "$player_pid" 2>/dev/null || fail "the player ended in full screen"

xdotool key alt+Return
back=""
for _ in $(seq 50); do
  read -r bx by bw bh < <(geometry)
  if [ "$bw,$bh" = "$canvas_width,$((canvas_height + menu_height))" ] && [ "$bx,$by" = "$wx,$wy" ]; then
    back=yes
    break
  fi
  sleep 0.2
done
echo "back in a window: ${bw}x${bh} at $bx,$by"
[ -n "$back" ] || fail "Alt+Enter did not bring the window back as it was (${ww}x${wh} at $wx,$wy)"

# --- 4. a move by the window manager: the window stays there and the picture follows it
settled() {  # waits until the window stands still; prints its geometry
  local x y w h nx ny nw nh
  read -r x y w h < <(geometry)
  for _ in $(seq 20); do
    sleep 0.3
    read -r nx ny nw nh < <(geometry)
    [ "$nx,$ny" = "$x,$y" ] && break
    x=$nx y=$ny
  done
  echo "$x $y $w $h"
}
sleep 1  # the window manager's part of the return from full screen is over by now
xdotool windowmove "$window" 200 150
sleep 0.5
read -r mx my _ _ < <(settled)
[ "$mx,$my" != "$wx,$wy" ] || fail "the window did not move from $wx,$wy"
sleep 1
read -r sx sy _ _ < <(geometry)
[ "$sx,$sy" = "$mx,$my" ] || fail "the moved window did not stay at $mx,$my (now at $sx,$sy)"
wx=$mx wy=$my canvas_x=$mx canvas_y=$((my + menu_height))
shot moved-one
sleep 1
shot moved-two
moving=$(rows_differ moved-one moved-two 333 $((canvas_height - 40)))
echo "moved to $mx,$my; pixels changed below row 333 there: $moving"
[ "$moving" -gt 1000 ] || fail "the moved window shows no animation at its new place"

# --- 5. the menu: File opens its popup over the picture, About shows the About box
menu_face() {  # share of the menu's face colour in the popup's place
  convert "$work/$1.png" -crop "120x100+$((wx + 2))+$((wy + menu_height + 2))" +repage \
    -fx 'abs(r-0xD4/255)<0.02 && abs(g-0xD0/255)<0.02 && abs(b-0xC8/255)<0.02' -format '%[fx:int(100*mean)]' info:
}
sleep 0.5
xdotool mousemove $((wx + 16)) $((wy + 10)) click 1
opened=""
for _ in $(seq 20); do
  sleep 0.25
  shot menu
  face=$(menu_face menu)
  [ "$face" -ge 50 ] && { opened=yes; break; }
done
echo "menu face colour under the File title after a click: $face%"
[ -n "$opened" ] || fail "a click on File did not open its popup"
# The About item: the second line of the popup (a separator of 8 pixels, then 20-pixel items).
xdotool mousemove $((wx + 40)) $((wy + menu_height + 2 + 8 + 10)) click 1
about_box() {  # the About box's window id (found by its title: it has no window class to search by)
  xwininfo -root -tree | awk '$2 == "\"About\":" { print $1; exit }'
}
about=""
for _ in $(seq 50); do
  about=$(about_box)
  [ -n "$about" ] && break
  sleep 0.2
done
shot about
[ -n "$about" ] || fail "the About item showed no About box"
echo "About box $about shown"
xdotool windowactivate --sync "$about" >/dev/null 2>&1
xdotool key Escape
for _ in $(seq 50); do
  [ -n "$(about_box)" ] || { about=""; break; }
  sleep 0.2
done
[ -z "$about" ] || fail "Esc did not close the About box"
kill -0 "$player_pid" 2>/dev/null || fail "the player ended with the About box"

# --- 6. Esc ends the player with status 0
sleep 1
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key Escape
for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$player_pid" 2>/dev/null; then fail "Esc did not end the player within 10 s"; fi
wait "$player_pid"
status=$?
player_pid=""
[ "$status" -eq 0 ] || fail "the player ended with status $status"
grep -q "presenting through the $road road" "$work/player.log" || fail "the player did not take the $road road"
cp "$work/player.log" "$work/$road-player.log"
eval "${road}_canvas=\"$canvas_x0 $canvas_y0\""
}

# Differing pixels between the two roads' shots NAME in the rectangle WxH+X+Y (each road's own
# offset added) with colours within FUZZ percent counted as equal.
roads_differ() {
  local name=$1 w=$2 h=$3 x=$4 y=$5 fuzz=$6
  read -r sx sy <<<"$software_canvas"
  read -r gx gy <<<"$gpu_canvas"
  convert "$work/software-$name.png" -crop "${w}x${h}+$((x + sx))+$((y + sy))" +repage "$work/road-a.png" || fail "crop failed"
  convert "$work/gpu-$name.png" -crop "${w}x${h}+$((x + gx))+$((y + gy))" +repage "$work/road-b.png" || fail "crop failed"
  compare -fuzz "$fuzz%" -metric AE "$work/road-a.png" "$work/road-b.png" null: 2>&1 | awk '{ print int($1) }'
}

run_road software
run_road gpu

# --- 7. the roads agree where the picture stands still: rows 328-332 of the window exactly; in
# full screen the same rows scaled (540 -> 768 rows: 467-471) within a nearest scaler's rounding
# (a sampled column may be its neighbour's: at most a tenth of the pixels)
window_rows=$(roads_differ one $canvas_width 5 0 328 0)
echo "roads differ in the window: still rows $window_rows pixels"
[ "$window_rows" -eq 0 ] || fail "the two roads' windows differ in the still rows ($window_rows pixels)"
software_canvas="0 0" gpu_canvas="0 0"
full_rows=$(roads_differ full $screen_width 5 0 467 3)
echo "roads differ in full screen: still rows $full_rows of $((screen_width * 5)) pixels"
[ "$full_rows" -le $((screen_width * 5 / 10)) ] || fail "the two roads' full screens differ in the still rows ($full_rows pixels)"
echo "PASS"
exit 0
