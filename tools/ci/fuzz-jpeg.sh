#!/usr/bin/env bash
# Builds the JPEG decoder's fuzzer (the `fuzz` preset: clang with libFuzzer, ASan and UBSan) and
# runs it for a bounded time over the seed inputs. Exits non-zero on any finding: a crash, a
# sanitizer report, a leak, an input that takes over a second, or a broken result.
#
#   tools/ci/fuzz-jpeg.sh                  # 60 s, one process
#   FUZZ_SECONDS=14400 FUZZ_JOBS=6 tools/ci/fuzz-jpeg.sh   # four hours on six cores
#
# Inputs that add coverage collect in build/fuzz/fuzz-corpus (kept between runs); findings go to
# build/fuzz/fuzz-findings. A finding's input belongs in tests/fuzz_regressions/inputs with its
# expected outcome in tests/fuzz_regressions/fuzz_regressions_test.cpp.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
corpus_seeds=${JPEG_CORPUS:-../shared/jpeg-corpus}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${BUILD_JOBS:-6}"

work=build/fuzz
mkdir -p "$work/fuzz-corpus" "$work/fuzz-findings"
seeds=(fuzz/seeds)
if [ -d "$corpus_seeds" ]; then
  seeds+=("$corpus_seeds")
else
  echo "fuzz-jpeg: no corpus at $corpus_seeds; seeding from fuzz/seeds alone" >&2
fi

options=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
         -artifact_prefix="$work/fuzz-findings/")
if [ "$jobs" -gt 1 ]; then
  # Several workers share the corpus directory; each keeps its log in fuzz-N.log.
  options+=(-fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
fi

status=0
"$work/fuzz/jpeg_decode_fuzzer" "${options[@]}" "$work/fuzz-corpus" "${seeds[@]}" || status=$?

if [ "$status" -ne 0 ] || compgen -G "$work/fuzz-findings/*" >/dev/null; then
  echo "fuzz-jpeg: findings in $work/fuzz-findings:" >&2
  ls -l "$work/fuzz-findings" >&2
  exit 1
fi
echo "fuzz-jpeg: no finding in ${seconds} s"
