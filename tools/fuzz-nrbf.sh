#!/usr/bin/env bash
# Fuzzes the save-file reader with libFuzzer, starting from the save fixtures.
#   tools/fuzz-nrbf.sh [SECONDS] [LIBFUZZER OPTIONS...]
# FUZZ_BUILD_DIR and FUZZ_CORPUS as in tools/fuzz-run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
name=fuzz-nrbf
what="the save-file reader"
target=fuzz_nrbf_reader
seeds=(tests/fixtures/nrbf/*.bin tests/fixtures/nrbf/ours/*.bin)
options=(-timeout=5 -rss_limit_mb=1024)
source tools/fuzz-run.sh
