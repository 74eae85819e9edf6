#!/usr/bin/env bash
# A long fault soak: EPISODES runs of EPISODE_MS milliseconds of the program's clock each, seeds
# from FIRST_SEED on (defaults 1000, 40, 30000). Prints the totals; fails on any problem.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release --target tavrelle-soak -j "${BUILD_JOBS:-6}"
build/release/tests/soak/tavrelle-soak "${FIRST_SEED:-1000}" "${EPISODES:-40}" "${EPISODE_MS:-30000}"
