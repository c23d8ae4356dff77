#!/usr/bin/env bash
# tools/levelgen.py against the game's own level checker:
#  1. the plan regenerates the shipped levels byte for byte (no level drifted from its plan);
#  2. a crown close to the top floor's back edge with a ring of blocks around it still gives
#     a level the checker accepts (ring blocks that would lie off the floor are left out).
set -euo pipefail
src=$1 game=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 "$src/tools/levelgen.py" --plan "$src/tools/levels.plan.json" --out "$tmp/plan" > /dev/null
for f in "$tmp"/plan/*.json; do
  cmp "$f" "$src/assets/levels/$(basename "$f")" || { echo "$(basename "$f") differs from its plan"; exit 1; }
done

cat > "$tmp/ring.json" <<'PLAN'
{"levels": [
  {"name": "RingAtTheEdge", "seed": 1204, "mode": "ledges", "stages": 3, "opponents": 3,
   "crownAt": 0.97, "crownBlocks": 6},
  {"name": "RingNearTheEdge", "seed": 1204, "mode": "ledges", "stages": 6, "opponents": 5,
   "ledge": [4, 5], "density": 0.12, "blockLayout": "items", "crownAt": 0.9, "crownBlocks": 3}
]}
PLAN
python3 "$src/tools/levelgen.py" --plan "$tmp/ring.json" --out "$tmp/ring" > /dev/null
"$game" levels check "$tmp"/ring/RingAtTheEdge.json "$tmp"/ring/RingNearTheEdge.json
