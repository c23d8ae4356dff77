#!/usr/bin/env python3
"""Floodtower level generator (python3 standard library only).

Makes level files in the format of docs/levels.md from a handful of parameters. The same
parameters and seed always give the same file, so the shipped levels can be regenerated
from their plan and reviewed as a diff.

  tools/levelgen.py --plan tools/levels.plan.json --out assets/levels
      writes every level of the plan (the shipped levels)
  tools/levelgen.py --seed 7 --stages 4 --mode bridges --opponents 3 > MyLevel.json
      writes one level with the given parameters to standard output

Run `floodtower levels check FILE` on the result before committing it.
"""

import argparse
import json
import math
import os
import random
import sys

BLOCK = 0.3            # block height: floors, ledges and bridge steps are counted in it
BLOCK_W, BLOCK_D = 0.8, 0.5
STEP = 1.0             # a bridge step is one unit long
WALL_T = 0.3           # wall thickness
RAIL_H = 30.0          # side rails keep runners on the floor, even on tall stacks
RAIL_SEEN = 0.8        # the part of a rail that is drawn
CLIMB_CLEAR = 0.6      # a climbing point's start keeps this far beside a stair's side
CLIMBER_BLOCKS = 9     # the most blocks an opponent of a "bridges" level collects for a stair

DEFAULTS = {
    "name": "Level",
    "seed": 1,
    "stages": 4,               # 3..7
    "mode": "ledges",          # "ledges", "bridges" or "mixed" (ledges with bridges beside them)
    "width": [12, 14],         # stage width range (x)
    "depth": [14, 18],         # stage depth range (z), before the stair room is added
    "ledge": [3, 5],           # ledge height range, in blocks
    "bridgeLength": [8, 9],    # stair length range, in steps (at most 9 in "bridges" mode)
    "bridges": [1, 2],         # bridges per stage range
    "climbPoints": [2, 3],     # climbing points per ledge range
    "density": 0.12,           # free blocks per square unit of free floor
    "bottomDensity": None,     # the same on the bottom floor, where every runner starts (default: density)
    "blockLayout": "grid",     # "grid", "scatter", "items" or "mixed"
    "opponents": 3,            # 2..7
    "aggressive": 0.0,         # share of aggressive opponents
    "switching": 0.0,          # share of opponents that switch type now and then
    "randomized": 0.0,         # share of opponents whose type is drawn at spawn
    "waterDelay": 10.0,        # seconds after the race start
    "waterSpeed": 0.05,        # units per second; 0 together with waterSchedule true
    "waterSchedule": False,    # heights per stage with times instead of a speed
    "raceTime": 120.0,         # with waterSchedule: when the water covers the top floor
    "waterPace": None,         # seconds per floor: floor k is under water waterDelay + (k+1) x pace
                               # after the start (the top floor never); replaces speed and schedule
    "opponentSpeed": 1.0,      # the opponents' run speed, a share of the player's
    "crownAt": 0.75,           # where the crown stands on the top floor, a share of its depth
    "crownBlocks": 0,          # blocks in a ring around the crown: on the top floor opponents
                               # only gather blocks, so these bring them to the crown sooner
    "settings": {},            # SceneData values written as they are
    "lobbyDuration": None,     # replaces the Config's lobby duration in this level
    "climbingHint": False,
}


def r2(v):
    """Rounds to 2 decimals (files stay short and stable)."""
    return round(v + 0.0, 2)


def stair_x_positions(rng, width, count, stair_width):
    """Evenly spread x positions across the floor with a little jitter."""
    usable = width - 2 * (WALL_T + 0.6) - stair_width
    if count == 1:
        return [r2(rng.uniform(-usable * 0.3, usable * 0.3))]
    gap = usable / (count - 1)
    return [r2(-usable / 2 + i * gap + rng.uniform(-0.2, 0.2) * gap * 0.3) for i in range(count)]


def off_stairs(x, stairs, width):
    """Moves a climbing point's x off every stair's footprint. A stair lifts the runner
    above the floor, so a start on it can never be reached: the point goes CLIMB_CLEAR
    beside the stair, on the nearer side that stays on the floor and off the other stairs."""
    def near_stair(v, clear):
        return any(abs(v - s["position"][0]) < s["width"] / 2 + clear for s in stairs)
    if not near_stair(x, 0):
        return x
    reach = width / 2 - WALL_T - 0.6
    sides = []
    for s in stairs:
        if abs(x - s["position"][0]) < s["width"] / 2:
            gap = s["width"] / 2 + CLIMB_CLEAR
            sides += [r2(s["position"][0] - gap), r2(s["position"][0] + gap)]
    sides.sort(key=lambda v: abs(v - x))
    for v in sides:
        if abs(v) <= reach and not near_stair(v, CLIMB_CLEAR - 0.05):
            return v
    raise ValueError("no room beside the stairs for a climbing point at x=%s" % x)


def make_blocks(rng, p, stage, lo_z, hi_z, keep_out, layout, density):
    """Free blocks for one stage between lo_z and hi_z, `density` per square unit: a list,
    grids or scatters, clear of the keep-out boxes (x0, z0, x1, z1)."""
    x0 = stage["position"][0]
    w = stage["size"][0]
    lo_x, hi_x = x0 - w / 2 + WALL_T + 0.9, x0 + w / 2 - WALL_T - 0.9
    area = max((hi_x - lo_x) * (hi_z - lo_z), 1.0)
    count = max(6, int(area * density))

    def clear(x, z):
        return all(not (kx0 - 0.7 < x < kx1 + 0.7 and kz0 - 0.7 < z < kz1 + 0.7) for (kx0, kz0, kx1, kz1) in keep_out)

    if layout == "mixed":
        layout = rng.choice(["grid", "scatter", "items"])
    if layout == "scatter":
        return {"scatters": [{"count": count, "seed": rng.randrange(1, 100000), "margin": 0,
                              "area": [r2(lo_x), r2(lo_z), r2(hi_x), r2(hi_z)]}]}
    if layout == "grid":
        spacing = 1.3
        cols = max(2, min(int((hi_x - lo_x) / spacing) + 1, 8))
        rows = max(2, min(int(count / cols) + 1, int((hi_z - lo_z) / spacing) + 1))
        return {"grids": [{"center": [r2((lo_x + hi_x) / 2), r2((lo_z + hi_z) / 2)], "columns": cols, "rows": rows,
                           "spacing": spacing}]}
    items = []
    tries = 0
    while len(items) < count and tries < count * 40:
        tries += 1
        x, z = rng.uniform(lo_x, hi_x), rng.uniform(lo_z, hi_z)
        if not clear(x, z) or any(math.hypot(x - a, z - b) < 1.0 for a, b, _ in items):
            continue
        items.append((r2(x), r2(z), rng.choice([0, 45, 90, 135])))
    return {"items": [[x, z, yaw] for x, z, yaw in items]}


def generate(params):
    p = dict(DEFAULTS)
    p.update(params)
    rng = random.Random(p["seed"])
    n = int(p["stages"])
    mode = p["mode"]
    bridges = mode in ("bridges", "mixed")
    ledges = mode in ("ledges", "mixed")
    if mode == "bridges" and max(p["bridgeLength"]) > CLIMBER_BLOCKS:
        raise ValueError("bridgeLength %s: the opponents of a bridges level climb stairs of at most %d steps"
                         % (p["bridgeLength"], CLIMBER_BLOCKS))

    stages = []
    z = 0.0
    h = 0.0
    rises = []
    for i in range(n):
        # How far up the next stage is, in blocks; a stair's length is that many steps.
        if bridges:
            rise = rng.randint(*p["bridgeLength"])
        else:
            rise = rng.randint(*p["ledge"])
        rises.append(rise)
    for i in range(n):
        width = r2(rng.uniform(*p["width"]))
        depth = rng.uniform(*p["depth"])
        last = i == n - 1
        if bridges and not last:
            depth += rises[i] * STEP  # room for the stair on this floor
        depth = r2(depth)
        stage = {"position": [0, r2(h), r2(z + depth / 2)], "size": [width, depth]}
        if i % 2 == 1:
            stage["material"] = {"name": "StageB", "color": "#7fa6c9"}
        else:
            stage["material"] = {"name": "StageA", "color": "#9cc3e6"}
        z_end = z + depth
        keep_out = []
        # Side rails along both long edges; the back wall closes the rear edge once the
        # player stands on the stage.
        stage["walls"] = [
            {"position": [r2(-width / 2 + WALL_T / 2), r2(z + depth / 2)], "size": [WALL_T, RAIL_H, depth], "visibleHeight": RAIL_SEEN},
            {"position": [r2(width / 2 - WALL_T / 2), r2(z + depth / 2)], "size": [WALL_T, RAIL_H, depth], "visibleHeight": RAIL_SEEN},
        ]
        if last:
            stage["walls"].append({"position": [0, r2(z_end - WALL_T / 2)], "size": [width, RAIL_H, WALL_T], "visibleHeight": RAIL_SEEN})
        if i == 0:
            # The start line is close to the bottom floor's front edge, where the tower drops
            # into the water: a rail keeps a runner that backs away from the crowd on the floor.
            stage["walls"].append({"position": [0, r2(z + WALL_T / 2)], "size": [width, RAIL_H, WALL_T], "visibleHeight": RAIL_SEEN})
        # The back wall (a marker shown once the player stands on the stage) closes the
        # view just behind the floor's rear edge.
        stage["backWall"] = {"position": [0, r2(z - WALL_T / 2)], "size": [width - 2 * WALL_T, RAIL_SEEN, WALL_T]}
        if not last:
            if bridges:
                length = rises[i]
                count = rng.randint(*p["bridges"])
                xs = stair_x_positions(rng, width, count, 1.5)
                stage["bridges"] = [{"position": [x, r2(z_end - length * STEP)], "heading": 0, "length": length,
                                     "width": 1.5} for x in xs]
                for x in xs:
                    keep_out.append((x - 0.75, z_end - length * STEP, x + 0.75, z_end))
            if ledges:
                count = rng.randint(*p["climbPoints"])
                xs = stair_x_positions(rng, width, count, 1.0)
                if bridges:  # climbing points between the stairs
                    xs = [r2((a + b) / 2) for a, b in zip(xs, xs[1:])] or [r2(xs[0] + 2.0)]
                    xs = [off_stairs(x, stage["bridges"], width) for x in xs]
                stage["transitionPoints"] = [{"start": [x, r2(z_end - 1.2)], "end": [x, r2(z_end + 1.6)],
                                              "startDistance": 1, "stopDistance": 1} for x in xs]
            if p["climbingHint"]:
                target = stage.get("bridges", stage.get("transitionPoints"))
                first = target[0]
                fx = first.get("position") or first.get("start")
                stage["directionFx"] = [fx[0], r2(fx[1] - 1.0)]
        # Blocks keep off the start line (bottom stage), the back wall and the stairs.
        lo_z = z + (3.2 if i == 0 else 1.2)
        hi_z = z_end - (rises[i] * STEP + 0.9 if bridges and not last else 1.2)
        density = p["bottomDensity"] if i == 0 and p["bottomDensity"] is not None else p["density"]
        stage["blocks"] = make_blocks(rng, p, stage, lo_z, hi_z, keep_out, p["blockLayout"], density)
        stages.append(stage)
        z = z_end
        h += rises[i] * BLOCK

    top = stages[-1]
    top_z0 = top["position"][2] - top["size"][1] / 2
    crown = [0, r2(top_z0 + top["size"][1] * p["crownAt"])]
    ring = int(p["crownBlocks"])
    if ring:
        radius = 1.6
        around = [[r2(crown[0] + radius * math.sin(2 * math.pi * k / ring)), r2(crown[1] + radius * math.cos(2 * math.pi * k / ring)),
                   int(round(360.0 * k / ring)) % 180] for k in range(ring)]
        # A ring block keeps off the top floor's other blocks (one block may not stand in another).
        taken = [(b[0], b[1]) for b in top["blocks"].get("items", [])]
        for g in top["blocks"].get("grids", []):
            sx, sz = (g["spacing"], g["spacing"]) if not isinstance(g.get("spacing", 1.2), list) else g["spacing"]
            for row in range(g["rows"]):
                for col in range(g["columns"]):
                    taken.append((g["center"][0] + (col - (g["columns"] - 1) / 2) * sx,
                                  g["center"][1] + (row - (g["rows"] - 1) / 2) * sz))
        around = [b for b in around if all(math.hypot(b[0] - x, b[1] - z) >= 1.0 for x, z in taken)]
        # A crown near the floor's edge would put part of the ring off the floor (or into its wall):
        # those blocks are left out: a ring block keeps clear of the edge rails.
        margin = WALL_T + 0.6
        tx, tw, td = top["position"][0], top["size"][0], top["size"][1]
        inside_x = (tx - tw / 2 + margin, tx + tw / 2 - margin)
        inside_z = (top_z0 + margin, top_z0 + td - margin)
        around = [b for b in around if inside_x[0] <= b[0] <= inside_x[1] and inside_z[0] <= b[1] <= inside_z[1]]
        top["blocks"].setdefault("items", []).extend(around)

    first = stages[0]
    start_z = r2(first["position"][2] - first["size"][1] / 2 + 1.6)
    width0 = first["size"][0]
    count = int(p["opponents"])
    slots = count + 1
    spread = width0 - 2 * (WALL_T + 1.0)
    xs = [r2(-spread / 2 + spread * k / max(slots - 1, 1)) for k in range(slots)]
    player_slot = slots // 2
    player = {"position": [xs[player_slot], start_z], "heading": 0}
    opponents = []
    k = 0
    for slot in range(slots):
        if slot == player_slot:
            continue
        o = {"position": [xs[slot], start_z], "heading": 0}
        if p["opponentSpeed"] != 1.0:
            o["speedMultiplier"] = p["opponentSpeed"]
        roll = (k + 0.5) / count
        if roll < p["aggressive"]:
            o["enemyType"] = "Aggresive"
        if p["switching"] and rng.random() < p["switching"]:
            o["shouldSwitchTypeWithPeriod"] = True
            o["switchTypePeriod"] = rng.choice([10, 12, 15, 20])
        if p["randomized"] and rng.random() < p["randomized"]:
            o["isRandomized"] = True
        opponents.append(o)
        k += 1

    top_h = h - rises[-1] * BLOCK
    water = {"height": -0.9, "delay": p["waterDelay"]}
    if p["waterPace"]:
        # Paced: the water rises from its start to just over each floor in turn, one floor per
        # pace, so a runner that keeps climbing stays ahead of it; it stops below the top floor.
        heights = [s["position"][1] for s in stages]
        water["schedule"] = [{"time": r2(p["waterDelay"] + p["waterPace"] * (k + 1)), "height": r2(hh + 0.15)}
                             for k, hh in enumerate(heights[:-1])]
    elif p["waterSchedule"]:
        # The water reaches each floor a fair share of the race time after the one below.
        heights = [s["position"][1] for s in stages]
        total = p["raceTime"]
        keys = []
        for i, hh in enumerate(heights[1:], start=1):
            keys.append({"time": r2(p["waterDelay"] + total * i / len(heights)), "height": r2(hh - BLOCK)})
        water["schedule"] = keys
    else:
        water["speed"] = p["waterSpeed"]
        water["maxHeight"] = r2(top_h + 0.6)

    # The podium floats beside the tower's top, facing back down the tower.
    pz = top["position"][2]
    px = top["size"][0] / 2 + 5
    py = r2(top_h + 1.5)
    podium = {"position": [px, py, pz], "heading": 180,
              "points": [{"position": [px, r2(py + 1.2), pz], "heading": 180},
                         {"position": [r2(px - 1.6), r2(py + 0.8), pz], "heading": 180},
                         {"position": [r2(px + 1.6), r2(py + 0.4), pz], "heading": 180}]}
    cameras = {"followOffset": [0, 9, -8], "podiumPosition": [px, r2(py + 3.5), r2(pz - 7)],
               "podiumLookAt": [px, r2(py + 1.2), pz]}

    level = {"format": 1}
    level["comment"] = "Generated by tools/levelgen.py (seed %d); regenerate rather than edit by hand." % p["seed"]
    settings = dict(p["settings"])
    settings["enemyAiType"] = "BlockBridge" if mode == "bridges" else "Default"
    level["settings"] = settings
    if p["lobbyDuration"] is not None:
        level["lobbyDuration"] = p["lobbyDuration"]
    if p["climbingHint"]:
        level["climbingHint"] = True
    level["stages"] = stages
    level["crown"] = {"position": crown}
    level["water"] = water
    level["player"] = player
    level["opponents"] = opponents
    level["podium"] = podium
    level["cameras"] = cameras
    way = stages[0].get("bridges", stages[0].get("transitionPoints"))[0]
    wp = way.get("position") or way.get("start")
    level["arrow"] = {"position": [wp[0], 2.2, r2(wp[1] - 2.5)], "heading": 0}
    return level


def _inline(v):
    """Scalars, lists of scalars and small flat objects fit on one line."""
    if isinstance(v, (list, tuple)):
        return all(not isinstance(x, (list, tuple, dict)) for x in v) or \
            (len(v) <= 3 and all(isinstance(x, (list, tuple)) and _inline(x) for x in v))
    if isinstance(v, dict):
        return len(v) <= 5 and all(_inline(x) and not isinstance(x, dict) for x in v.values()) and \
            len(json.dumps(v)) <= 100
    return True


def _format(v, indent):
    if _inline(v):
        return json.dumps(v, separators=(", ", ": "))
    pad = "  " * (indent + 1)
    if isinstance(v, dict):
        body = ",\n".join("%s%s: %s" % (pad, json.dumps(k), _format(x, indent + 1)) for k, x in v.items())
        return "{\n%s\n%s}" % (body, "  " * indent)
    if all(isinstance(x, (list, tuple)) and _inline(x) for x in v):  # rows of numbers, several per line
        rows = [json.dumps(x, separators=(", ", ": ")) for x in v]
        lines, line = [], ""
        for r in rows:
            if line and len(line) + len(r) > 96:
                lines.append(line)
                line = ""
            line += ("" if not line else ", ") + r
        lines.append(line)
        return "[\n%s\n%s]" % (",\n".join(pad + l for l in lines), "  " * indent)
    body = ",\n".join(pad + _format(x, indent + 1) for x in v)
    return "[\n%s\n%s]" % (body, "  " * indent)


def dump(level):
    return _format(level, 0) + "\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--plan", help="a JSON list of parameter sets, each with a \"name\"")
    ap.add_argument("--out", help="folder for the levels of the plan")
    ap.add_argument("--seed", type=int)
    ap.add_argument("--stages", type=int)
    ap.add_argument("--mode", choices=["ledges", "bridges", "mixed"])
    ap.add_argument("--opponents", type=int)
    ap.add_argument("--density", type=float, help="free blocks per square unit")
    ap.add_argument("--bottom-density", type=float, dest="bottomDensity", help="the same on the bottom floor")
    ap.add_argument("--water-speed", type=float, dest="waterSpeed")
    ap.add_argument("--water-delay", type=float, dest="waterDelay")
    ap.add_argument("--width", type=float, nargs=2)
    ap.add_argument("--depth", type=float, nargs=2)
    args = ap.parse_args(argv)
    try:
        return run(ap, args)
    except ValueError as e:
        sys.stderr.write("levelgen: %s\n" % e)
        return 2


def run(ap, args):

    if args.plan:
        if not args.out:
            ap.error("--plan needs --out")
        with open(args.plan) as f:
            plan = json.load(f)
        os.makedirs(args.out, exist_ok=True)
        for params in plan["levels"]:
            path = os.path.join(args.out, params["name"] + ".json")
            with open(path, "w") as f:
                f.write(dump(generate(params)))
        print("wrote %d levels to %s" % (len(plan["levels"]), args.out))
        return 0

    params = {k: v for k, v in vars(args).items() if v is not None and k not in ("plan", "out")}
    for k in ("stages", "opponents"):
        if k in params and not (2 <= params[k] <= 12):
            ap.error("--%s must be between 2 and 12" % k)
    sys.stdout.write(dump(generate(params)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
