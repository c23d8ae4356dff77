#!/usr/bin/env bash
# Fuzzes the level loader (JSON parser, level reader and checker): builds the libFuzzer
# target with clang in its own build folder and runs it for SECONDS (default 10) starting
# from the level fixtures and the shipped levels.
#   tools/fuzz-levels.sh [SECONDS] [LIBFUZZER OPTIONS...]
# FUZZ_BUILD_DIR (default build-fuzz) names the build folder; FUZZ_CORPUS names a folder that
# keeps the grown corpus between runs (default: a temporary copy of the levels).
# A crash leaves its input as crash-* in the build folder and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
shift || true
build="${FUZZ_BUILD_DIR:-build-fuzz}"

mkdir -p "$build"
log="$build/fuzz-levels-build.log"
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DFLOODTOWER_FUZZ=ON -DFLOODTOWER_BENCH=OFF &&
       cmake --build "$build" -j "$(nproc)" --target fuzz_level_loader; } > "$log" 2>&1; then
  cat "$log"
  echo "fuzz-levels: building the fuzz target failed" >&2
  exit 1
fi

if [ -n "${FUZZ_CORPUS:-}" ]; then
  corpus="$FUZZ_CORPUS"
  mkdir -p "$corpus"
else
  corpus="$(mktemp -d)"
  trap 'rm -rf "$corpus"' EXIT
fi
cp tests/fixtures/levels/*.json assets/levels/*.json "$corpus"/

echo "fuzzing the level loader for ${seconds}s"
set +e
"$build/tests/fuzz/fuzz_level_loader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/" "$@" "$corpus" 2>&1 |
  grep -v -E '^(#[0-9]|[[:space:]]+NEW_FUNC|"|###### |INFO: )'
status="${PIPESTATUS[0]}"
set -e
if [ "$status" -ne 0 ]; then
  echo "fuzz-levels: the loader failed; the input is in $build/ (crash-*, leak-*, timeout-*, oom-*)" >&2
fi
exit "$status"
