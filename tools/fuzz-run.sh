# Shared body of the fuzz scripts, sourced by them after they set:
#   name      what the log lines call the run ("fuzz-nrbf")
#   what      what is fuzzed, for the messages ("the save-file reader")
#   target    the libFuzzer target's CMake name
#   seeds     the files copied into a fresh corpus
#   options   libFuzzer options of this target (an array)
# and leave SECONDS and further libFuzzer options in "$@".
# Builds the target with clang in FUZZ_BUILD_DIR (default build-fuzz) and runs it for SECONDS
# (default 10); FUZZ_CORPUS names a folder that keeps the grown corpus between runs (default:
# a temporary copy of the seeds). A crash leaves its input in the build folder and exits
# non-zero.
seconds="${1:-10}"
shift || true
build="${FUZZ_BUILD_DIR:-build-fuzz}"

mkdir -p "$build"
log="$build/$name-build.log"
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DFLOODTOWER_FUZZ=ON -DFLOODTOWER_BENCH=OFF &&
       cmake --build "$build" -j "$(nproc)" --target "$target"; } > "$log" 2>&1; then
  cat "$log"
  echo "$name: building the fuzz target failed" >&2
  exit 1
fi

if [ -n "${FUZZ_CORPUS:-}" ]; then
  corpus="$FUZZ_CORPUS"
  mkdir -p "$corpus"
else
  corpus="$(mktemp -d)"
  trap 'rm -rf "$corpus"' EXIT
fi
cp "${seeds[@]}" "$corpus"/

echo "fuzzing $what for ${seconds}s"
# Progress lines, newly covered functions and the suggested dictionary are left out; the
# summary and any crash report are kept.
set +e
"$build/tests/fuzz/$target" -max_total_time="$seconds" "${options[@]}" -print_final_stats=1 \
  -artifact_prefix="$build/" "$@" "$corpus" 2>&1 |
  grep -v -E '^(#[0-9]|[[:space:]]+NEW_FUNC|"|###### |INFO: )'
status="${PIPESTATUS[0]}"
set -e
if [ "$status" -ne 0 ]; then
  echo "$name: $what failed; the input is in $build/ (crash-*, leak-*, timeout-*, oom-*)" >&2
fi
exit "$status"
