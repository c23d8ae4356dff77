#!/usr/bin/env bash
# Fuzzes the level loader (JSON parser, level reader and checker) with libFuzzer, starting
# from the level fixtures and the shipped levels.
#   tools/fuzz-levels.sh [SECONDS] [LIBFUZZER OPTIONS...]
# FUZZ_BUILD_DIR and FUZZ_CORPUS as in tools/fuzz-run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
name=fuzz-levels
what="the level loader"
target=fuzz_level_loader
seeds=(tests/fixtures/levels/*.json assets/levels/*.json)
options=(-timeout=10 -rss_limit_mb=2048 -max_len=65536)
source tools/fuzz-run.sh
