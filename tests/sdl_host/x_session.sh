# Shared steps of the player's X tests, sourced by the test scripts (bash): a private X server
# (Xvfb, which picks its own display number), openbox as the window manager, the player started
# on it and its window found, screenshots and the window's geometry. Everything started here is
# stopped by the EXIT trap that x_session_start sets, each process by its own id.
#
# After x_session_start: DISPLAY, $x_work (a scratch folder, kept when TAVRELLE_WINDOW_TEST_KEEP
# is set). After x_player_start: $player_pid and $window (the X window id).

x_xvfb_pid=""
x_wm_pid=""
player_pid=""
window=""
x_work=""

fail() {
  echo "FAIL: $*"
  [ -n "$x_work" ] && [ -s "$x_work/player.log" ] && sed 's/^/  player: /' "$x_work/player.log"
  exit 1
}

x_stop() {  # stop one process we started, by its id, waiting a little before insisting
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

x_cleanup() {
  x_stop "$player_pid"
  x_stop "$x_wm_pid"
  x_stop "$x_xvfb_pid"
  [ -n "$x_work" ] || return 0
  if [ -n "${TAVRELLE_WINDOW_TEST_KEEP:-}" ]; then echo "shots and logs kept in $x_work"; else rm -rf "$x_work"; fi
}

# x_session_start WIDTH HEIGHT TOOLS...: skips (77) when a tool is missing.
x_session_start() {
  local width=$1 height=$2 tool
  shift 2
  for tool in Xvfb openbox xdotool xwininfo xprop import convert compare "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  x_work=$(mktemp -d /tmp/tavrelle-x.XXXXXX)
  trap x_cleanup EXIT
  trap 'exit 1' INT TERM
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset 3>"$x_work/display" 2>"$x_work/xvfb.log" &
  x_xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$x_work/display" ] && break; sleep 0.1; done
  [ -s "$x_work/display" ] || { echo "SKIP: Xvfb did not start"; cat "$x_work/xvfb.log"; exit 77; }
  export DISPLAY=":$(head -n1 "$x_work/display")"
  unset WAYLAND_DISPLAY
  export SDL_VIDEODRIVER=x11
  export SDL_AUDIODRIVER=dummy
  # A sanitised player reports leaks at exit; the system libraries' own are not ours.
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp"
  openbox --sm-disable >"$x_work/openbox.log" 2>&1 &
  x_wm_pid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
}

# x_player_start PLAYER: starts it and waits for its window to be shown and still.
x_player_start() {
  "$1" >"$x_work/player.log" 2>&1 &
  player_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Tavrelle" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$player_pid" 2>/dev/null || fail "the player ended before showing its window"
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window titled Tavrelle within 20 s"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window" >/dev/null 2>&1
  local x y w h nx ny nw nh
  read -r x y w h < <(x_geometry)
  for _ in $(seq 20); do
    sleep 0.5
    read -r nx ny nw nh < <(x_geometry)
    [ "$nx,$ny,$nw,$nh" = "$x,$y,$w,$h" ] && break
    x=$nx y=$ny w=$nw h=$nh
  done
}

x_geometry() {  # prints "x y width height" of the window's inside, on the screen
  xwininfo -id "$window" | awk -F: '
    /Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
    /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 }
    END { print x, y, w, h }'
}

# x_wait_size WIDTH HEIGHT: until the window's inside has that size (10 s at most).
x_wait_size() {
  local w h
  for _ in $(seq 50); do
    read -r _ _ w h < <(x_geometry)
    [ "$w,$h" = "$1,$2" ] && return 0
    sleep 0.2
  done
  return 1
}

x_shot() { import -window root "$x_work/$1.png" 2>/dev/null || fail "screenshot $1 failed"; }

# x_player_exit: Esc ends the player with status 0.
x_player_exit() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key Escape
  for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$player_pid" 2>/dev/null && fail "Esc did not end the player within 10 s"
  wait "$player_pid"
  local status=$?
  player_pid=""
  [ "$status" -eq 0 ] || fail "the player ended with status $status"
}
