#!/usr/bin/env bash
# Builds the Windows listing program with mingw-w64 and runs it under Wine: OUTPUT then holds the
# names of names.txt as the Windows headers declare them.
# Usage: windows_reference.sh BUILD_DIR WINE_PREFIX OUTPUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/tests/wine/wine_session.sh"
build=$1
prefix=$2
output=$3

"$root/tests/wine/cross_build.sh" project "$here/reference" "$build" "$root/cmake/toolchains/mingw-w64-x86_64.cmake"
wine_tools_find
wine_prefix_use "$prefix"
trap wine_session_stop EXIT
rm -f "$output"
timeout 120 "$TAVRELLE_WINE" "$build/platform_reference.exe" "$output" || die "platform_reference.exe failed under Wine"
[ -s "$output" ] || die "platform_reference.exe wrote nothing to $output"
log "$(wc -l <"$output") names listed from the Windows headers into $output"
