#!/usr/bin/env bash
# The player as an X screen saver: Debian's xscreensaver on a virtual X server (Xvfb) with
# "tavrelle --root" as the one program of its list.
#   1. xscreensaver-command -activate starts the player in the screen saver's window: the screen
#      shows the animated picture (its lower band changes between two shots, a band about canvas
#      rows 328-332 stands still) with the captions in the screen's bottom corners;
#   2. xscreensaver-command -deactivate ends the player: no process of it is left, and it wrote
#      no X error and did not end abnormally (xscreensaver's log says so when a program does).
# xscreensaver starts no programs as root: run as root (as CI is), the test runs it as an
# ordinary user of its own, made once (tavrelle-saver, a system user without a login); run as
# another user, as that user.
# Usage: xscreensaver_test.sh PATH/TO/tavrelle. Exit 0 pass, 1 fail, 77 skipped (tools missing).
# With TAVRELLE_WINDOW_TEST_KEEP set, the screenshots and logs stay for a look afterwards.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/foreign_session.sh"

player=$(realpath "${1:?usage: xscreensaver_test.sh PATH/TO/tavrelle}")
[ -x "$player" ] || fail "no player at $player"
x_session_need Xvfb xscreensaver xscreensaver-command setpriv import convert compare ps

X_SESSION_WORK=$(mktemp -d /tmp/tavrelle-xscreensaver.XXXXXX)
work=$X_SESSION_WORK
saver_pid=""
cleanup() {
    [ -n "$saver_pid" ] && as_saver_user xscreensaver-command -exit >/dev/null 2>&1
    x_session_stop
    if [ -n "${TAVRELLE_WINDOW_TEST_KEEP:-}" ]; then echo "shots and logs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# --- the user xscreensaver runs as, with a home of its own in the work directory
saver_user=$(id -un)
if [ "$(id -u)" = 0 ]; then
    saver_user=tavrelle-saver
    if ! id "$saver_user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$saver_user" ||
            fail "cannot create the user $saver_user"
        log "created the system user $saver_user"
    fi
fi
home=$work/home
mkdir -p "$home"
chmod 711 "$work"
[ "$(id -u)" = 0 ] && chown "$saver_user" "$home"
saver_uid=$(id -u "$saver_user")
saver_gid=$(id -g "$saver_user")

# as_saver_user COMMAND...: runs it as that user in a clean environment on the test's display.
as_saver_user() {
    setpriv --reuid="$saver_uid" --regid="$saver_gid" --init-groups --reset-env -- \
        env HOME="$home" DISPLAY="${DISPLAY:-}" PATH=/usr/bin:/bin SDL_AUDIODRIVER=dummy \
        LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" "$@"
}
as_saver_user test -x "$player" || fail "$saver_user cannot run $player (a directory on the way is closed to others)"

# The settings: "tavrelle --root" is the only program; the screen saver comes only when asked
# (no idle timeout, no fading, no splash, no locking).
cat >"$home/.xscreensaver" <<EOF
timeout:	8:00:00
cycle:		0:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
mode:		one
selected:	0
programs:	"Tavrelle" $player --root \n
EOF
[ "$(id -u)" = 0 ] && chown "$saver_user" "$home/.xscreensaver"

x_session_start 1024x768

# The player's processes on this display (the user may run others elsewhere); xscreensaver gives
# its programs the display with its screen number.
player_pids() {
    local pid
    for pid in $(ps -u "$saver_user" -o pid= -o args= | awk -v p="$player" '$2 == p { print $1 }'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -Eqx "DISPLAY=${DISPLAY//./\\.}(\\.0)?" && echo "$pid"
    done
}

as_saver_user xscreensaver -no-splash -verbose >"$work/xscreensaver.log" 2>&1 &
saver_pid=$!
x_session_track "$saver_pid"
ready=""
for _ in $(seq 50); do
    kill -0 "$saver_pid" 2>/dev/null || fail "xscreensaver ended at once ($(tail -5 "$work/xscreensaver.log"))"
    as_saver_user xscreensaver-command -version >/dev/null 2>&1 && { ready=yes; break; }
    sleep 0.2
done
[ -n "$ready" ] || fail "xscreensaver did not answer within 10 s"
log "xscreensaver runs as $saver_user (pid $saver_pid)"

# --- 1. activate: the animated picture on the whole screen
as_saver_user xscreensaver-command -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate failed"
pids=""
for _ in $(seq 50); do
    pids=$(player_pids)
    [ -n "$pids" ] && break
    sleep 0.2
done
[ -n "$pids" ] || fail "activating started no player ($(grep -E 'forked|exited' "$work/xscreensaver.log" | tail -3))"
log "the screen saver started the player: pid $pids"
shown=""
for _ in $(seq 40); do
    shot first
    orange=$(colour_count first "1024x40+0+728" 'rgb(255,160,0)' 8%)
    [ "$orange" -gt 40 ] && { shown=yes; break; }
    sleep 0.25
done
[ -n "$shown" ] || fail "the screen shows no picture with its captions 10 s after activating"
shot saver-a
sleep 0.7
shot saver-b
expect_animated saver-a saver-b 0 0 1024 768
expect_captions saver-a 0 0 1024 768

# --- 2. deactivate: the player ends and leaves nothing behind
as_saver_user xscreensaver-command -deactivate >/dev/null 2>&1 || fail "xscreensaver-command -deactivate failed"
left="$pids"
for _ in $(seq 50); do
    left=$(player_pids)
    [ -z "$left" ] && break
    sleep 0.2
done
[ -z "$left" ] || fail "deactivating left the player running (pid $left)"
if grep -E 'X Error|BadWindow|BadDrawable' "$work/xscreensaver.log"; then fail "the player wrote X errors"; fi
if grep -E "$(basename "$player").*(exited abnormally|terminated with signal)" "$work/xscreensaver.log"; then
    fail "xscreensaver says the player ended abnormally"
fi
log "deactivating ended the player, with nothing left"
echo "PASS"
