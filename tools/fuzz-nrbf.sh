#!/usr/bin/env bash
# Fuzzes the save-file reader: builds the libFuzzer target with clang in its own build
# folder and runs it for SECONDS (default 10) starting from the save fixtures.
#   tools/fuzz-nrbf.sh [SECONDS]
# FUZZ_BUILD_DIR (default build-fuzz) names the build folder; FUZZ_CORPUS names a folder that
# keeps the grown corpus between runs (default: a temporary copy of the fixtures).
# A crash leaves its input as crash-* in the build folder and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"

mkdir -p "$build"
log="$build/fuzz-build.log"
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DFLOODTOWER_FUZZ=ON -DFLOODTOWER_BENCH=OFF &&
       cmake --build "$build" -j "$(nproc)" --target fuzz_nrbf_reader; } > "$log" 2>&1; then
  cat "$log"
  echo "fuzz-nrbf: building the fuzz target failed" >&2
  exit 1
fi

if [ -n "${FUZZ_CORPUS:-}" ]; then
  corpus="$FUZZ_CORPUS"
  mkdir -p "$corpus"
else
  corpus="$(mktemp -d)"
  trap 'rm -rf "$corpus"' EXIT
fi
cp tests/fixtures/nrbf/*.bin tests/fixtures/nrbf/ours/*.bin "$corpus"/

echo "fuzzing the save-file reader for ${seconds}s"
# Progress lines, newly covered functions and the suggested dictionary are left out; the
# summary and any crash report are kept.
set +e
"$build/tests/fuzz/fuzz_nrbf_reader" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$build/" "$corpus" 2>&1 |
  grep -v -E '^(#[0-9]|[[:space:]]+NEW_FUNC|"|###### |INFO: )'
status="${PIPESTATUS[0]}"
set -e
if [ "$status" -ne 0 ]; then
  echo "fuzz-nrbf: the reader failed; the input is in $build/ (crash-*, leak-*, timeout-*, oom-*)" >&2
fi
exit "$status"
