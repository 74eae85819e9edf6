# Shared steps of the Wine tests, sourced by the test scripts (bash).
#
# A session is: a private X server (Xvfb, 1024x768x24), a Wine prefix whose programs all open in
# one virtual desktop of 1024x768 (plain Xvfb refuses display mode changes; the virtual desktop
# grants them), and the helpers to start a Windows program, find its window with inspect.exe,
# take screenshots, type keys and wait for the program's exit status. Everything the session
# started is stopped by wine_session_stop, which the scripts run from an EXIT trap.
#
# Environment: TAVRELLE_WINE (the wine64 loader; default: found on PATH or in /usr/lib/wine),
# TAVRELLE_WINESERVER (default: next to the loader), WINEPREFIX (set by wine_prefix_use).

WINE_SESSION_XVFB_PID=""
WINE_SESSION_DISPLAY=""
WINE_SESSION_INSPECT=""

log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*"; }
die() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

wine_tools_find() {
    if [ -z "${TAVRELLE_WINE:-}" ]; then
        TAVRELLE_WINE=$(command -v wine64 || true)
        [ -z "$TAVRELLE_WINE" ] && [ -x /usr/lib/wine/wine64 ] && TAVRELLE_WINE=/usr/lib/wine/wine64
    fi
    [ -n "$TAVRELLE_WINE" ] && [ -x "$TAVRELLE_WINE" ] || die "wine64 not found (package wine64)"
    if [ -z "${TAVRELLE_WINESERVER:-}" ]; then
        TAVRELLE_WINESERVER=$(dirname "$TAVRELLE_WINE")/wineserver
        [ -x "$TAVRELLE_WINESERVER" ] || TAVRELLE_WINESERVER=$(command -v wineserver || true)
    fi
    [ -n "$TAVRELLE_WINESERVER" ] || die "wineserver not found (package wine64)"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer dialogs in a fresh prefix
}

# wine_prefix_create DIR: a fresh 64-bit prefix whose desktop is the virtual desktop "Default".
wine_prefix_create() {
    local dir
    dir=$(realpath -m "$1")    # Wine takes only absolute prefix paths
    case "$dir" in */wine/prefix | */wine-prefix | /tmp/*) ;; *) die "refusing to replace $dir: not a test prefix path" ;; esac
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    export WINEPREFIX=$dir WINEARCH=win64
    log "creating Wine prefix $dir"
    timeout 120 "$TAVRELLE_WINE" wineboot -i >"$dir.boot.log" 2>&1 || die "wineboot failed (see $dir.boot.log)"
    timeout 60 "$TAVRELLE_WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 ||
        die "cannot set the virtual desktop in the prefix"
    timeout 60 "$TAVRELLE_WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 ||
        die "cannot set the virtual desktop size in the prefix"
    # The desktop process started by wineboot predates the setting: let every process go.
    timeout 60 "$TAVRELLE_WINESERVER" -w || "$TAVRELLE_WINESERVER" -k || true
    [ -f "$dir/user.reg" ] || die "prefix $dir has no user.reg after wineboot"
}

wine_prefix_use() {
    export WINEPREFIX WINEARCH=win64
    WINEPREFIX=$(realpath -m "$1")
    [ -f "$WINEPREFIX/user.reg" ] || die "no Wine prefix at $WINEPREFIX (the wine_prefix test makes it)"
}

# wine_session_start INSPECT_EXE: the X server; the Wine prefix must be chosen already. Xvfb
# picks a free display number itself and writes it to the pipe it is given, so that parallel X
# tests never share a server.
wine_session_start() {
    WINE_SESSION_INSPECT=$1
    [ -f "$WINE_SESSION_INSPECT" ] || die "inspect.exe missing at $WINE_SESSION_INSPECT"
    local logdir=${WINE_SESSION_LOGDIR:-/tmp} tries=0
    rm -f "$logdir/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$logdir/xvfb.display" >"$logdir/xvfb.log" 2>&1 &
    WINE_SESSION_XVFB_PID=$!
    while [ $tries -lt 100 ] && kill -0 "$WINE_SESSION_XVFB_PID" 2>/dev/null && [ ! -s "$logdir/xvfb.display" ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ -s "$logdir/xvfb.display" ]; then
        WINE_SESSION_DISPLAY=":$(head -n 1 "$logdir/xvfb.display")"
    else
        kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        WINE_SESSION_XVFB_PID=""
        die "Xvfb did not start ($(cat "$logdir/xvfb.log" 2>/dev/null))"
    fi
    export DISPLAY=$WINE_SESSION_DISPLAY
    log "Xvfb on $DISPLAY (pid $WINE_SESSION_XVFB_PID)"
    # Should this script be killed (a CTest timeout) before its EXIT trap runs, a watcher still
    # stops the X server and the prefix's Wine processes.
    local script=$$ xvfb=$WINE_SESSION_XVFB_PID
    (
        while kill -0 "$script" 2>/dev/null; do sleep 1; done
        kill "$xvfb" 2>/dev/null
        "$TAVRELLE_WINESERVER" -k 2>/dev/null
    ) </dev/null >/dev/null 2>&1 &
}

wine_session_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -n "${TAVRELLE_WINESERVER:-}" ]; then
        "$TAVRELLE_WINESERVER" -k >/dev/null 2>&1 || true
    fi
    if [ -n "$WINE_SESSION_XVFB_PID" ]; then
        kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        WINE_SESSION_XVFB_PID=""
    fi
}

# wine_start EXE LOG [ARGUMENTS...]: starts the program in the background; its pid is in
# WINE_PROGRAM_PID.
wine_start() {
    local exe=$1 logfile=$2
    shift 2
    (cd "$(dirname "$exe")" && exec "$TAVRELLE_WINE" "$(basename "$exe")" "$@") >"$logfile" 2>&1 &
    WINE_PROGRAM_PID=$!
    log "started $(basename "$exe")${1:+ $*} (pid $WINE_PROGRAM_PID)"
}

# wine_inspect CLASS: the window report's name=value lines, in WINE_INSPECT.
# The report's own failure (status 1 when the window is absent, say while Wine rebuilds it after a
# display change, or anything else from a loaded Wine) must not end a script running under set -e
# without a word: callers judge the values, and other failures are logged.
wine_inspect() {
    local status=0
    WINE_INSPECT=$(timeout 30 "$TAVRELLE_WINE" "$WINE_SESSION_INSPECT" "$1" 2>/dev/null | tr -d '\r') || status=$?
    [ "$status" -le 1 ] || log "window report for $1 ended with status $status"
    return 0
}

inspect_value() { printf '%s\n' "$WINE_INSPECT" | sed -n "s/^$1=//p"; }

# wait_for_window CLASS SECONDS PID: until the window exists and has a client area.
wait_for_window() {
    local class=$1 seconds=$2 pid=$3 start=$SECONDS
    while [ $((SECONDS - start)) -lt "$seconds" ]; do
        kill -0 "$pid" 2>/dev/null || return 2
        wine_inspect "$class"
        if [ "$(inspect_value window)" = found ]; then
            return 0
        fi
        sleep 0.5
    done
    return 1
}

# wait_for_input_ready CLASS SECONDS: until the window is in the foreground with the keyboard focus
# and no Alt held, then a moment more for the display to settle. Keys sent earlier can get lost
# while Wine is still rebuilding the window after a display change (slow on a loaded machine).
wait_for_input_ready() {
    local class=$1 seconds=$2 start=$SECONDS
    while [ $((SECONDS - start)) -lt "$seconds" ]; do
        wine_inspect "$class"
        if [ "$(inspect_value foreground)" = 1 ] && [ "$(inspect_value focus)" = 1 ] && [ "$(inspect_value alt)" = 0 ]; then
            sleep 0.5
            return 0
        fi
        sleep 0.3
    done
    log "warning: $class is not ready for keys after $seconds s ($(printf '%s ' $WINE_INSPECT))"
    return 0
}

# press_until SECONDS CHECK KEYS...: sends the keys until CHECK (a command) succeeds; a press with
# no effect after half the time counts as lost and is sent once more. Returns 1 when CHECK still
# fails at the end.
press_until() {
    local seconds=$1 check=$2
    shift 2
    local start=$SECONDS resent=0
    send_keys "$@"
    while :; do
        "$check" && return 0
        if [ $resent = 0 ] && [ $((SECONDS - start)) -ge $((seconds / 2)) ]; then
            log "the key $* had no effect after $((SECONDS - start)) s; sending it once more"
            send_keys "$@"
            resent=1
        fi
        [ $((SECONDS - start)) -lt "$seconds" ] || return 1
        sleep 0.5
    done
}

# wait_for_exit PID SECONDS: the program's exit status in WINE_EXIT_STATUS; 1 on timeout.
wait_for_exit() {
    local pid=$1 seconds=$2 start=$SECONDS
    while kill -0 "$pid" 2>/dev/null; do
        [ $((SECONDS - start)) -ge "$seconds" ] && return 1
        sleep 0.2
    done
    wait "$pid"
    WINE_EXIT_STATUS=$?
    return 0
}

# Keys as a person types them: a chord such as alt+Return presses its keys in order and releases
# them in reverse. They go to whichever X window has the focus, which Wine gives to the active
# Windows window. (Moving the X focus by hand, for instance onto the desktop window, can leave
# keys undelivered after the program has rebuilt its window for a display change.)
send_keys() { xdotool key --delay 80 "$@"; }

screenshot() { import -window root "$1" || die "screenshot $1 failed"; }

# region_difference A B WxH+X+Y [WxH+X+Y]: number of pixels that differ between the region of
# shot A and the region of shot B (the same region unless a second one is given).
region_difference() {
    local out
    out=$(compare -metric AE "$1[$3]" "$2[${4:-$3}]" null: 2>&1) || true
    case "$out" in [0-9]*) ;; *) die "cannot compare $1 and $2 at $3: $out" ;; esac
    out=$(printf '%s\n' "$out" | awk '{ printf "%d\n", $1 + 0 }')   # also reads 1.2e+06
    printf '%s\n' "$out"
}

# pixel_rgb FILE X Y: "R G B" in 0..255.
pixel_rgb() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# colour_near "R G B" "R G B" TOLERANCE: true when every channel is within the tolerance.
colour_near() {
    local a b
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    local i d
    for i in 0 1 2; do
        d=$((a[i] - b[i]))
        [ ${d#-} -le "$3" ] || return 1
    done
    return 0
}

# region_distinct_colours FILE WxH+X+Y: how many different colours the region holds.
region_distinct_colours() {
    convert "$1" -crop "$2" +repage -format '%k' info:
}

# ---- checks of the animated picture on screenshots. WINE_SHOTS is the directory the shots go
# to; WINE_PICTURE_STARTED the $SECONDS at which the program under test was started.

# The overlay picture fades in 30 s after the scene's first frame and out again 8 s later, and
# so every 38 s; that first frame comes within a few seconds of the start. Shots that check rows
# 328-332 are therefore taken within the first 28 s, or in the 18 s that follow each fade's
# 18-second margin (from 46 s to 64 s after start, from 84 s to 102 s, ...).
avoid_overlay() {
    local t=$((SECONDS - WINE_PICTURE_STARTED)) phase wait=0
    [ "$t" -ge 28 ] || return 0
    phase=$(((t - 28) % 38))
    if [ "$phase" -lt 18 ]; then
        wait=$((18 - phase))
    elif [ "$phase" -ge 36 ]; then
        wait=$((38 - phase + 18))
    fi
    if [ "$wait" -gt 0 ]; then
        log "waiting until the overlay fade is over ($t s after start)"
        sleep "$wait"
    fi
}

# shoot_when FILE CHECK ARGS...: a screenshot into FILE, taken again every 0.5 s until
# `CHECK FILE ARGS...` holds on it or 30 s have passed (the checks then say what the screen holds).
# On a loaded machine a program can cover the display seconds before its first frame, and a pair
# of shots across that moment compares a blank with the picture.
shoot_when() {
    local file=$1 check=$2 start=$SECONDS
    shift 2
    screenshot "$file"
    until "$check" "$file" "$@"; do
        [ $((SECONDS - start)) -lt 30 ] || break
        sleep 0.5
        screenshot "$file"
    done
    [ $((SECONDS - start)) -lt 2 ] || log "$(basename "$file"): shown $((SECONDS - start)) s after the first shot"
}

# shoot_pair NAME X Y W H: two screenshots 0.6 s apart, NAME-a.png and NAME-b.png, the first once
# the picture shows on that area.
shoot_pair() {
    sleep 1.0
    shoot_when "$WINE_SHOTS/$1-a.png" picture_shown "$2" "$3" "$4" "$5"
    sleep 0.6
    screenshot "$WINE_SHOTS/$1-b.png"
}

# Picture rows a..b (canvas rows, 540 in all) mapped onto a client area of the given height.
scaled_row() { echo $((($1 * $2) / 540)); }

# expect_animated NAME X Y W H: in the pair NAME, the picture over W x H at (X, Y) moves in its
# lower band and stands still in rows 328-332, which only the plain copy of the picture touches.
expect_animated() {
    local name=$1 x=$2 y=$3 w=$4 h=$5
    local still_top still_rows low_top low_rows still moving
    still_top=$(($(scaled_row 328 "$h") + 1))
    still_rows=$(($(scaled_row 333 "$h") - still_top - 1))
    low_top=$(($(scaled_row 334 "$h") + 1))
    low_rows=$((h - low_top))
    still=$(region_difference "$WINE_SHOTS/$name-a.png" "$WINE_SHOTS/$name-b.png" "${w}x${still_rows}+$x+$((y + still_top))")
    moving=$(region_difference "$WINE_SHOTS/$name-a.png" "$WINE_SHOTS/$name-b.png" "${w}x${low_rows}+$x+$((y + low_top))")
    log "$name: $moving pixels changed below the still band, $still in it"
    [ "$still" = 0 ] || die "$name: rows 328-332 changed between two shots ($still pixels)"
    [ "${moving:-0}" -gt 500 ] || die "$name: the lower band did not move (${moving:-0} pixels changed)"
    picture_shown "$WINE_SHOTS/$name-a.png" "$x" "$y" "$w" "$h" ||
        die "$name: the upper picture has only $PICTURE_COLOURS colours: no picture shown"
}

# picture_shown FILE X Y W H: whether the upper part of the picture's area holds a photograph
# (hundreds of colours) rather than black, a plain window or a stripe; the count is left in
# PICTURE_COLOURS.
picture_shown() {
    PICTURE_COLOURS=$(region_distinct_colours "$1" "${4}x$(scaled_row 320 "$5")+$2+$3")
    [ "$PICTURE_COLOURS" -gt 500 ]
}

# colour_count FILE WxH+X+Y COLOUR [FUZZ]: pixels of the region within FUZZ (default 0%) of COLOUR.
colour_count() {
    convert "$1" -crop "$2" +repage -fuzz "${4:-0%}" -fill black +opaque "$3" -fill white -opaque "$3" \
        -format '%[fx:int(mean*w*h+0.5)]\n' info:
}
