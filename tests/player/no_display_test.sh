#!/usr/bin/env bash
# The player where no window can be shown, as a person meets it: each case ends at once with exit
# status 1 and exactly one line on standard error that names the case, with nothing from SDL or
# the display libraries before it:
#   1. neither DISPLAY nor WAYLAND_DISPLAY is set;
#   2. WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR, where its socket lives, is not;
#   3. DISPLAY names an X server that is not there;
#   4. DISPLAY names a server whose screen has 8 bits per pixel (Xvfb), which SDL cannot draw on;
#   5. DISPLAY names a server that answers but refuses the player (it asks for an authorisation
#      the player does not have): the line gives the server's reason.
# Usage: no_display_test.sh PATH/TO/tavrelle. Exit 0 pass, 1 fail, 77 skipped (no Xvfb).
set -u

player=${1:?usage: no_display_test.sh PATH/TO/tavrelle}
[ -x "$player" ] || { echo "FAIL: no player at $player"; exit 1; }
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }

work=$(mktemp -d /tmp/tavrelle-no-display.XXXXXX)
xvfb_pids=()
cleanup() {
  local pid
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# A sanitised player reports leaks at exit; the system libraries' own (SDL's D-Bus connection) are
# not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(cd "$(dirname "$0")/../sdl_host" && pwd)/lsan.supp"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME LINE VARIABLE=VALUE...: the player, in a clean environment but for the variables
# given, exits 1 with LINE as all of its standard error and nothing on standard output.
expect() {
  local name=$1 line=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$@" \
    timeout 20 "$player" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1"
  [ "$(cat "$work/$name.err")" = "$line" ] || fail "$name: standard error is
$(sed 's/^/  | /' "$work/$name.err")
  expected the one line
  | $line"
  [ -s "$work/$name.out" ] && fail "$name: standard output is not empty: $(cat "$work/$name.out")"
}

expect unset "tavrelle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it from a desktop session)"

expect wayland-without-runtime-dir \
  "tavrelle: no display: WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR, where its socket lives, is not, and DISPLAY is not set" \
  WAYLAND_DISPLAY=wayland-0

# A display number that no server holds: no lock file and no socket for it.
absent=4000
while [ -e "/tmp/.X$absent-lock" ] || [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent + 1)); done
expect unreachable "tavrelle: cannot open display ':$absent': no X server there accepts the connection" \
  DISPLAY=":$absent"

# start_xvfb NAME ARGS...: an Xvfb with ARGS on a display number it picks itself and writes to
# the pipe; $display names it, or is empty when the server did not start (its log is
# $work/NAME.xvfb.log). The clean-up stops it.
start_xvfb() {
  local name=$1
  shift
  Xvfb -displayfd 3 "$@" -nolisten tcp -noreset 3>"$work/$name.display" 2>"$work/$name.xvfb.log" &
  xvfb_pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$name.display" ] && break; sleep 0.1; done
  display=""
  if [ -s "$work/$name.display" ]; then display=":$(head -n1 "$work/$name.display")"; fi
}

# An 8-bit screen.
start_xvfb eight-bit -screen 0 1024x768x8
if [ -n "$display" ]; then
  expect eight-bit "tavrelle: the screen of display '$display' has a pixel format SDL cannot draw on (such as 8-bit colour); the player needs 15 bits per pixel or more" \
    DISPLAY="$display"
else
  fail "eight-bit: Xvfb did not start: $(cat "$work/eight-bit.xvfb.log")"
fi

# A server that takes only clients with the cookie of its authority file, and a player that has
# none to give. The file holds one entry: any address (family 0xffff), display 0, a 16-byte
# MIT-MAGIC-COOKIE-1.
{
  printf '\xff\xff\x00\x00\x00\x01%s' 0
  printf '\x00\x12%s\x00\x10%s' MIT-MAGIC-COOKIE-1 0123456789abcdef
} >"$work/authority"
start_xvfb refused -auth "$work/authority" -screen 0 1024x768x24
if [ -n "$display" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY="$display" \
    XAUTHORITY="$work/no-cookies" timeout 20 "$player" >"$work/refused.out" 2>"$work/refused.err"
  status=$?
  [ "$status" -eq 1 ] || fail "refused: exit status $status, expected 1"
  prefix="tavrelle: cannot open display '$display': the X server there refuses the connection: "
  lines=$(wc -l <"$work/refused.err")
  first=$(head -n1 "$work/refused.err")
  if [ "$lines" -ne 1 ] || [ "${first#"$prefix"}" = "$first" ] || [ -z "${first#"$prefix"}" ]; then
    fail "refused: standard error is
$(sed 's/^/  | /' "$work/refused.err")
  expected one line: ${prefix}<the server's reason>"
  fi
else
  fail "refused: Xvfb did not start: $(cat "$work/refused.xvfb.log")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
