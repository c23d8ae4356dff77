#!/usr/bin/env bash
# Plays a match in a real (offscreen) window with SDL's disk audio driver, which writes what
# the game plays to a file instead of a sound card, and checks that the recording is not
# silent and that its loudness changes over the match (menu theme, race layer, pickups,
# stings). Prints the loudness per window.
#   tools/check-audio.sh [FRAMES] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-1500}"
build="${2:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
  "$build/floodtower" --screenshot "$work/last.png" --frames "$frames" --autoplay --seed 3 --data-dir "$work/data" \
  > "$work/run.txt" 2>&1 || { cat "$work/run.txt"; exit 1; }
grep -h "Audio| " "$work/data/floodtower.log" 2>/dev/null || true
"$build/floodtower-sounds" loudness "$work/audio.raw" 1.0
