#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs every test:
#   1. the release tree and its CTest suite (unit, end-to-end, real-window and Wine tests),
#   2. the whole suite again under AddressSanitizer and UBSan,
#   3. the JPEG decoder's fuzzer for a bounded minute,
#   4. valgrind's memcheck over 300 frames of the headless renderer.
# Any failure stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
export BUILD_JOBS=${BUILD_JOBS:-$jobs}
export TEST_JOBS=${TEST_JOBS:-$jobs}

stage() { printf '\n==== %s ====\n' "$*"; }

stage "set-up"
tools/setup-debian.sh

stage "release build and tests"
cmake --preset release
cmake --build --preset release -j "$BUILD_JOBS"
ctest --preset release -j "$TEST_JOBS"

stage "AddressSanitizer and UBSan build and tests"
bash tools/ci/asan-tests.sh

stage "JPEG decoder fuzzing (bounded)"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash tools/ci/fuzz-jpeg.sh

stage "valgrind memcheck of the headless renderer"
bash tools/ci/valgrind-render.sh

stage "all tests passed"
