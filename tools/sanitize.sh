#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# their own folder and runs the whole test suite there.
#   tools/sanitize.sh
# SANITIZE_BUILD_DIR (default build-asan) names the build folder; JOBS the parallel jobs.
#
# The GL tests load Mesa's software driver, which leaks a little of its own and is unloaded
# before the leak check runs, leaving leaks without a name that no suppression can match.
# Preloading the driver keeps it mapped, so its leaks are named and tools/lsan.supp
# suppresses them; leaks of our own code are still reported.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SANITIZE_BUILD_DIR:-build-asan}"
jobs="${JOBS:-$(nproc)}"

libdir="/usr/lib/$(gcc -print-multiarch)"
preload="$(gcc -print-file-name=libasan.so)"
for lib in "$libdir/dri/swrast_dri.so" "$libdir/libEGL_mesa.so.0" "$libdir/libGLX_mesa.so.0" "$libdir/libglapi.so.0"; do
  [ -e "$lib" ] && preload="$preload:$lib"
done

# -O1 with line tables only: readable stacks at about half the compile time of -O2 -g.
# GCC's may-be-uninitialized analysis gives false alarms inside the standard library
# (std::regex's std::function) once the sanitizers instrument it; the release build keeps
# that warning as an error.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=-O1 -g1 -Wno-maybe-uninitialized" -DFLOODTOWER_SANITIZE=ON \
  -DFLOODTOWER_BENCH=OFF "-DFLOODTOWER_TEST_PRELOAD=$preload" > /dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
symbolizer="$(command -v llvm-symbolizer || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
cd "$build" && ctest --output-on-failure -j "$jobs"
