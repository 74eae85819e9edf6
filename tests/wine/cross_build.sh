#!/usr/bin/env bash
# Builds Windows programs with the mingw-w64 toolchain for the Wine tests.
#   cross_build.sh tree SOURCE_ROOT BINARY_DIR [TARGET...]   the whole tree, with the "windows" preset
#   cross_build.sh project SOURCE_DIR BINARY_DIR TOOLCHAIN   a stand-alone project (the probe)
set -euo pipefail
kind=$1 source=$2 binary=$3
shift 3
# At most four compile jobs: the cross build runs beside the rest of the test suite.
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 4 ] || jobs=4
mkdir -p "$binary"
start=$SECONDS
case "$kind" in
tree)
    cmake -S "$source" --preset windows -B "$binary" >"$binary.configure.log" 2>&1 ||
        { cat "$binary.configure.log"; echo "FAILED: configuring the Windows build of $source" >&2; exit 1; }
    targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$binary" -j "$jobs" "${targets[@]}" || { echo "FAILED: building the Windows program" >&2; exit 1; }
    # The Windows program stands on the system's own platform: no part of platform/portable.
    portable=$(find "$binary/platform" -name '*.obj' 2>/dev/null | head -n 3)
    [ -z "$portable" ] || { echo "FAILED: the Windows build compiled the portable layer: $portable" >&2; exit 1; }
    ;;
project)
    toolchain=$1
    cmake -S "$source" -B "$binary" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release >"$binary.configure.log" 2>&1 ||
        { cat "$binary.configure.log"; echo "FAILED: configuring $source for Windows" >&2; exit 1; }
    cmake --build "$binary" -j "$jobs" || { echo "FAILED: building $source for Windows" >&2; exit 1; }
    ;;
*)
    echo "usage: cross_build.sh tree|project ..." >&2
    exit 2
    ;;
esac
echo "cross build of $(basename "$source") done in $((SECONDS - start)) s"
