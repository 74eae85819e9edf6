#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan (the `asan` preset) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset asan >/dev/null
cmake --build --preset asan -j "${BUILD_JOBS:-6}"
ctest --preset asan -j "${TEST_JOBS:-6}"
