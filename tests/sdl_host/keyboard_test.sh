#!/usr/bin/env bash
# The player's keys on three keyboard layouts, switched for real while it runs (setxkbmap on a
# virtual X server with openbox; keys typed with xdotool, which presses the key that carries the
# named symbol on the current layout, as a person presses the key with that label):
#   US:     M, P, S and T;
#   Russian: the keys at the places of M, P, S and T (labelled ь, з, ы and е): a layout without
#           Latin letters gives the letter of the place;
#   French (AZERTY): M, P, S and T where AZERTY has them (M is where US has the semicolon): a
#           Latin layout follows the letter typed;
# and on each: P shows the info line and P hides it, T and S go full screen and come back, M turns
# the picture into the digit mosaic and four more presses bring it back. Then, on the US layout,
# Alt alone and F10 alone open the File popup of the menu bar, Esc closes it and the player goes
# on; Alt+Enter twice leaves no popup open; Esc ends the player with status 0.
# Usage: keyboard_test.sh PATH/TO/tavrelle. Exit 0 pass, 1 fail, 77 skipped (no Xvfb or tools).
set -u
player=${1:?usage: keyboard_test.sh PATH/TO/tavrelle}
. "$(cd "$(dirname "$0")" && pwd)/x_session.sh"
[ -x "$player" ] || { echo "FAIL: no player at $player"; exit 1; }
canvas_width=720
canvas_height=540
menu_height=20  # the menu bar the host draws above the client area
screen_width=1024
screen_height=768

x_session_start $screen_width $screen_height setxkbmap
setxkbmap us || { echo "SKIP: setxkbmap cannot set a layout on Xvfb"; exit 77; }
x_player_start "$player"
read -r wx wy _ _ < <(x_geometry)
canvas_x=$wx
canvas_y=$((wy + menu_height))

# Share (per cent) of black or white pixels where the info line sits (white text on black).
info_ratio() {
  convert "$x_work/$1.png" -crop "160x16+$((canvas_x + 4))+$((canvas_y + 4))" +repage \
    -fx '(r<0.02 && g<0.02 && b<0.02) || (r>0.98 && g>0.98 && b>0.98)' -format '%[fx:int(100*mean)]' info:
}
# Pixels (per mille) that differ from their left neighbour in the upper canvas: the picture's
# detail is high, the mosaic's solid cells are low.
detail() {
  local w=$((canvas_width - 16)) h=300 x=$((canvas_x + 8)) y=$((canvas_y + 8)) out
  out=$(compare -metric AE "$x_work/$1.png[${w}x$h+$x+$y]" "$x_work/$1.png[${w}x$h+$((x + 1))+$y]" null: 2>&1)
  echo $(($(printf '%s\n' "$out" | awk '{ printf "%d", $1 + 0 }') * 1000 / (w * h)))
}
# Share (per cent) of the menu's face colour where the File popup opens.
menu_face() {
  convert "$x_work/$1.png" -crop "120x100+$((wx + 2))+$((wy + menu_height + 2))" +repage \
    -fx 'abs(r-0xD4/255)<0.02 && abs(g-0xD0/255)<0.02 && abs(b-0xC8/255)<0.02' -format '%[fx:int(100*mean)]' info:
}
press() { xdotool key --delay 60 "$@"; }
alive() { kill -0 "$player_pid" 2>/dev/null || fail "the player ended ($1)"; }

# wait_info ON|OFF NAME: the info line shows (or not) within 10 s.
wait_info() {
  local ratio
  for _ in $(seq 20); do
    sleep 0.5
    x_shot "$2"
    ratio=$(info_ratio "$2")
    if [ "$1" = on ] && [ "$ratio" -ge 90 ]; then return 0; fi
    if [ "$1" = off ] && [ "$ratio" -lt 60 ]; then return 0; fi
  done
  echo "  info line place: $ratio% black or white"
  return 1
}

# wait_detail LOW|HIGH NAME: the picture becomes the mosaic (low) or the picture again (high).
wait_detail() {
  local d
  for _ in $(seq 20); do
    sleep 0.5
    x_shot "$2"
    d=$(detail "$2")
    if [ "$1" = low ] && [ "$d" -le 200 ]; then return 0; fi
    if [ "$1" = high ] && [ "$d" -ge 400 ]; then return 0; fi
  done
  echo "  $d per mille of the pixels differ from their left neighbour"
  return 1
}

# check_layout LAYOUT M P S T: the four keys, named by the symbols they carry on LAYOUT.
check_layout() {
  local layout=$1 m=$2 p=$3 s=$4 t=$5 key
  setxkbmap "$layout" || fail "setxkbmap $layout failed"
  sleep 0.5
  echo "layout $layout: M P S T are $m $p $s $t"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1

  press "$p"
  wait_info on "$layout-info-on" || fail "$layout: the key $p (P) did not show the info line"
  press "$p"
  wait_info off "$layout-info-off" || fail "$layout: the key $p (P) again did not hide the info line"

  for key in "$t" "$s"; do
    press "$key"
    x_wait_size $screen_width $screen_height || fail "$layout: the key $key did not go full screen"
    sleep 0.5
    press "$key"
    x_wait_size $canvas_width $((canvas_height + menu_height)) || fail "$layout: the key $key again did not bring the window back"
    sleep 0.5
  done

  press "$m"
  wait_detail low "$layout-mosaic" || fail "$layout: the key $m (M) did not show the digit mosaic"
  press "$m" "$m" "$m" "$m"
  wait_detail high "$layout-picture" || fail "$layout: four more presses of $m (M) did not bring the picture back"
  alive "$layout"
}

check_layout us m p s t
check_layout ru Cyrillic_softsign Cyrillic_ze Cyrillic_yeru Cyrillic_ie
check_layout fr m p s t
setxkbmap us

# --- Alt alone and F10 alone open the File popup; Esc closes it and the player goes on
read -r wx wy _ _ < <(x_geometry)
x_shot closed
[ "$(menu_face closed)" -lt 50 ] || fail "the File popup is open before any key"
for key in alt F10; do
  press "$key"
  opened=""
  for _ in $(seq 20); do
    sleep 0.25
    x_shot "menu-$key"
    [ "$(menu_face "menu-$key")" -ge 50 ] && { opened=yes; break; }
  done
  [ -n "$opened" ] || fail "$key alone did not open the File popup"
  press Escape
  sleep 0.5
  x_shot "menu-$key-closed"
  [ "$(menu_face "menu-$key-closed")" -lt 50 ] || fail "Esc did not close the File popup opened by $key"
  alive "Esc in the menu after $key"
  echo "$key alone opened the File popup and Esc closed it"
done

# --- Alt+Enter there and back leaves no popup open
press alt+Return
x_wait_size $screen_width $screen_height || fail "Alt+Enter did not go full screen"
sleep 0.5
press alt+Return
x_wait_size $canvas_width $((canvas_height + menu_height)) || fail "Alt+Enter did not bring the window back"
sleep 1
read -r wx wy _ _ < <(x_geometry)
x_shot after-alt-enter
[ "$(menu_face after-alt-enter)" -lt 50 ] || fail "the File popup opened after Alt+Enter"
echo "Alt+Enter there and back left the menu closed"

x_player_exit
echo "PASS"
exit 0
