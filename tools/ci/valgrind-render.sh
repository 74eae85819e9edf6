#!/usr/bin/env bash
# Runs tavrelle-render under valgrind's memcheck for 300 frames with the digit mosaic, the
# overlay and the info line on. Fails on any memory error and on any definite or indirect leak.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/valgrind
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRELLE_BUILD_TESTS=ON -DTAVRELLE_BUILD_BENCH=OFF \
      -DTAVRELLE_BUILD_PLAYER=OFF >/dev/null
cmake --build "$build" --target tavrelle-render -j "${BUILD_JOBS:-6}"

# Two presses of M: the mosaic with digits; a click: the overlay; P: the info line.
script="0 key m; 20 key m; 100 click left; 150 key p"
valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
         "$build/tools/render/tavrelle-render" --frames 300 --script "$script"
echo "valgrind-render: no error and no leak over 300 frames"
