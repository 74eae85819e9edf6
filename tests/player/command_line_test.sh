#!/usr/bin/env bash
# The player's command line as a person meets it, with no display at all (DISPLAY and
# WAYLAND_DISPLAY unset): --help and --version answer on standard output with nothing on standard
# error, the version is the one of the resource script's version block, and a mistake is one
# message and exit status 2.
# Usage: command_line_test.sh PATH/TO/tavrelle PATH/TO/tavrelle.rc. Exit 0 pass, 1 fail.
set -u

player=${1:?usage: command_line_test.sh PATH/TO/tavrelle PATH/TO/tavrelle.rc}
script=${2:?usage: command_line_test.sh PATH/TO/tavrelle PATH/TO/tavrelle.rc}
[ -x "$player" ] || { echo "FAIL: no player at $player"; exit 1; }

work=$(mktemp -d /tmp/tavrelle-command-line.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The product version as the script writes it ("PRODUCTVERSION 1, 0, 0, 1"), dotted.
version=$(sed -n 's/^PRODUCTVERSION[[:space:]]*//p' "$script" | tr -d ' \r' | tr ',' '.')
[ -n "$version" ] || { echo "FAIL: no PRODUCTVERSION in $script"; exit 1; }

# run NAME STATUS ARGS...: the player without a display; its output in $work/NAME.out and .err.
run() {
  local name=$1 want=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$player" "$@" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq "$want" ] || fail "$name: exit status $status, expected $want; stderr: $(cat "$work/$name.err")"
}
same() {  # same NAME FILE TEXT: FILE holds exactly TEXT (and a final new line)
  local name=$1 file=$2 text=$3
  [ "$(cat "$file")" = "$text" ] || fail "$name: $(basename "$file") is '$(cat "$file")', expected '$text'"
}

run help 0 --help
grep -q '^Usage: tavrelle \[OPTION\]\.\.\.$' "$work/help.out" || fail "help: no usage line: $(head -n3 "$work/help.out")"
for option in --help --version; do
  grep -q -- "$option" "$work/help.out" || fail "help: $option is not listed"
done
same help "$work/help.err" ""

run version 0 --version
same version "$work/version.out" "tavrelle (Tavrelles Player) $version"
same version "$work/version.err" ""

# Each mistake: its arguments and the first line of the message.
mistakes=(
  "unknown|--bogus|tavrelle: unknown option '--bogus'"
  "after-help|--help --bogus|tavrelle: unknown option '--bogus'"
  "stray|picture.jpg|tavrelle: unexpected argument 'picture.jpg' (the player takes only options)"
  "value|--version=1|tavrelle: option '--version' takes no value"
)
for m in "${mistakes[@]}"; do
  IFS='|' read -r name args first <<<"$m"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  run "$name" 2 $args
  same "$name" "$work/$name.out" ""
  same "$name" "$work/$name.err" "$first
Try 'tavrelle --help' for the options."
done

# Help that cannot be written is a failure, not a silent success.
if [ -w /dev/full ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$player" --help >/dev/full 2>"$work/full.err"
  status=$?
  [ "$status" -eq 1 ] || fail "full: --help into a full disk exits $status, expected 1"
  grep -q '^tavrelle: standard output: ' "$work/full.err" || fail "full: no message: $(cat "$work/full.err")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
