#!/usr/bin/env bash
# Fuzzes the replay reader (docs/replays.md) with libFuzzer, starting from the input scripts
# and a short recording.
#   tools/fuzz-replays.sh [SECONDS] [LIBFUZZER OPTIONS...]
# FUZZ_BUILD_DIR and FUZZ_CORPUS as in tools/fuzz-run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
name=fuzz-replays
what="the replay reader"
target=fuzz_replay_reader
seeds=(tests/replay/scripts/*.jsonl tests/fixtures/replays/*.jsonl)
options=(-timeout=10 -rss_limit_mb=2048 -max_len=65536)
source tools/fuzz-run.sh
