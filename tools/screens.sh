#!/usr/bin/env bash
# Pictures of every screen at the window sizes the interface is laid out for, into
# docs/screens/ (or the folder given): SCREEN-WIDTHxHEIGHT.png. Runs the game's own
# screenshot mode under SDL's offscreen driver, a few at a time.
#   tools/screens.sh [OUT_DIR] [BINARY]
set -euo pipefail
out=${1:-docs/screens}
bin=${2:-build/floodtower}
sizes=(800x600 1280x720 1920x1080 2560x1080 720x1280)
screens=(start hats settings lobby race stair pause podium win loss lost-podium interstitial rewarded debugger)
mkdir -p "$out"
jobs=0
for size in "${sizes[@]}"; do
  for screen in "${screens[@]}"; do
    # The first level starts at once; the third keeps the player waiting for a lobby of 3 s.
    level=()
    [ "$screen" = lobby ] && level=(--level 2)
    SDL_VIDEODRIVER=offscreen "$bin" --screenshot "$out/$screen-$size.png" --screen "$screen" --size "$size" "${level[@]}" \
      > /dev/null 2>&1 || echo "screens: $screen at $size failed" >&2 &
    jobs=$((jobs + 1))
    if [ "$jobs" -ge 4 ]; then wait -n || true; jobs=$((jobs - 1)); fi
  done
done
wait
ls "$out" | wc -l
