#!/usr/bin/env bash
# The desktop's screen saver while the player runs, on a virtual X server whose saver starts after
# 2 s without input (Xvfb with openbox, driven with xdotool; the saver's state is read from the
# server with screen_saver_probe):
#   1. in a window the saver starts as usual while the picture animates;
#   2. in full screen (Alt+Enter) it stays off however long nobody touches anything;
#   3. back in the window (Alt+Enter) it starts again;
#   4. with the window minimised it starts too;
#   5. Esc ends the player with status 0.
# Usage: screen_saver_test.sh PATH/TO/tavrelle PATH/TO/screen_saver_probe. Exit 0 pass, 1 fail,
# 77 skipped (no Xvfb, tools or screen saver extension).
set -u
player=${1:?usage: screen_saver_test.sh PLAYER PROBE}
probe=${2:?usage: screen_saver_test.sh PLAYER PROBE}
. "$(cd "$(dirname "$0")" && pwd)/x_session.sh"
[ -x "$player" ] || { echo "FAIL: no player at $player"; exit 1; }

x_session_start 1024 768
"$probe" timeout 2 || { echo "SKIP: the X server's screen saver cannot be set"; exit 77; }
x_player_start "$player"

saver_state() {  # sets $state (on, off, disabled) and $idle (ms since the last input)
  local line
  line=$("$probe" state) || fail "the screen saver state cannot be read"
  state=$(printf '%s\n' "$line" | sed -n 's/.*state=\([a-z]*\).*/\1/p')
  idle=$(printf '%s\n' "$line" | sed -n 's/.*idle=\([0-9]*\).*/\1/p')
}

# saver_starts SECONDS: the saver comes on within SECONDS.
saver_starts() {
  local tries=$(($1 * 4))
  for _ in $(seq "$tries"); do
    saver_state
    [ "$state" = on ] && return 0
    sleep 0.25
  done
  return 1
}

# saver_stays_off SECONDS: nobody touches anything for SECONDS and the saver stays off all along,
# though the idle time has gone well past the saver's 2 s.
saver_stays_off() {
  local tries=$(($1 * 4))
  for _ in $(seq "$tries"); do
    saver_state
    [ "$state" = on ] && return 1
    sleep 0.25
  done
  [ "${idle:-0}" -ge $((($1 - 1) * 1000)) ] || fail "input came in while the saver was watched (idle $idle ms)"
}

# wake: input ends the saver (a pointer move, which changes nothing in the player).
wake() {
  xdotool mousemove_relative -- 1 1
  for _ in $(seq 20); do
    saver_state
    [ "$state" = off ] && return 0
    sleep 0.1
  done
  fail "a pointer move did not end the screen saver (state $state)"
}

alive() { kill -0 "$player_pid" 2>/dev/null || fail "the player ended ($1)"; }

# --- 1. in a window the saver starts after its own idle time
saver_starts 8 || fail "in a window the screen saver did not start within 8 s (state $state, idle $idle ms)"
echo "window: the screen saver started after ${idle} ms without input"
alive "window"

# --- 2. full screen holds it off
wake
xdotool key alt+Return
x_wait_size 1024 768 || fail "Alt+Enter did not cover the screen"
saver_stays_off 6 || fail "in full screen the screen saver started (idle $idle ms)"
echo "full screen: the screen saver stayed off for ${idle} ms without input"
alive "full screen"

# --- 3. back in the window it starts again
xdotool key alt+Return
x_wait_size 720 560 || fail "Alt+Enter did not bring the window back"
saver_starts 8 || fail "back in the window the screen saver did not start within 8 s (state $state, idle $idle ms)"
echo "window again: the screen saver started after ${idle} ms without input"

# --- 4. minimised it starts too
wake
xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
saver_starts 8 || fail "with the window minimised the screen saver did not start within 8 s (state $state, idle $idle ms)"
echo "minimised: the screen saver started after ${idle} ms without input"
alive "minimised"

# --- 5. Esc ends the player
wake
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowmap --sync "$window" >/dev/null 2>&1
sleep 1
x_player_exit
echo "PASS"
exit 0
