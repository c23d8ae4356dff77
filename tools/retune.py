#!/usr/bin/env python3
"""Retunes named levels of the plan through its knobs (python3 standard library only).

For each named level, in the level sequence's order, it tries knob values one candidate at a
time: writes the plan's level with the candidate into assets/levels (tools/levelgen.py),
plays it with `floodtower balance --levels N-N --bot casual`, and keeps the candidate whose
result sits best inside the level's allowed band. The band is the casual targets narrowed by
the neighbours: a level may be at most 15 points harder than the one before it, and the one
after it at most 15 points harder than it. The neighbours' figures come from a full casual
run (--baseline, or one made first), updated with each level retuned.

  tools/retune.py Level03 Level08                    default knobs for each level
  tools/retune.py Level03:crownAt=0.7,0.72,0.74      these values of one knob
  tools/retune.py Level19:waterPace=20,23:bottomDensity=0.2,0.24
                                                     every pair of the two knobs' values
  tools/retune.py --write Level03 ...                also keep the choice in the plan

Each candidate is played on seeds 1 to --seeds (30, what the targets are checked on) and on
seeds 1 to --wide-seeds (90). The wide run tells a level that is in the band by luck of the
30 seeds from one that is in it on any seeds: a later change to the physics reshuffles the
matches much like other seeds would. The score is the distance of both win rates from the
aim (the band's middle unless --aim says otherwise); a candidate that misses a target on
seeds 1-30 (band, median 30-90 s, water wins, wins without a climb) is only taken when
every candidate misses.

With --write the plan keeps the chosen values and the level's targets become its seeds 1-30
figures; the levels are then regenerated from the plan. Without it, the plan and the level
files are left as they were. Run from the repository's top folder after a build.
"""

import argparse
import itertools
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import levelgen  # noqa: E402

WIN_BAND = (0.35, 0.75)
LENGTH_BAND = (30.0, 90.0)
MAX_STEP_HARDER = 0.15
WATER_WIN_SHARE = 0.05
MARGIN = 0.05          # how far inside the band's edges a result counts as safe
LENGTH_MARGIN = 6.0    # the same for the median length, in seconds


def load_plan(path):
    with open(path) as f:
        return json.load(f)


def save_plan(path, plan):
    """Writes the plan the way it is kept: one line per level."""
    lines = ["{", '  "comment": %s,' % json.dumps(plan["comment"]), '  "levels": [']
    rows = [json.dumps(level) for level in plan["levels"]]
    lines += ["    %s%s" % (row, "," if i + 1 < len(rows) else "") for i, row in enumerate(rows)]
    lines += ["  ]", "}"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def level_sequence(root):
    with open(os.path.join(root, "assets", "config", "LevelGroupConfig.json")) as f:
        config = json.load(f)
    return [name for group in config["groups"] for name in group["levels"]]


def write_level(params, levels_dir):
    path = os.path.join(levels_dir, params["name"] + ".json")
    with open(path, "w") as f:
        f.write(levelgen.dump(levelgen.generate(params)))


def check_level(game, path):
    """The checker's first message about a level file, or "" when it passes."""
    done = subprocess.run([game, "levels", "check", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return "" if done.returncode == 0 else (done.stdout.strip().splitlines() or ["exit %d" % done.returncode])[0]


def quantile(values, q):
    """The same interpolated quantile as the balance command."""
    if not values:
        return 0.0
    values = sorted(values)
    at = min(max(q, 0.0), 1.0) * (len(values) - 1)
    below = int(math.floor(at))
    above = min(len(values) - 1, below + 1)
    return values[below] + (values[above] - values[below]) * (at - below)


def summarise(matches):
    """Win rate, median length, water wins and wins without a climb of some report lines,
    counted as the balance command counts them."""
    wins = water = no_climb = 0
    seconds = []
    for m in matches:
        end = m.get("end", "")
        win = m.get("result") == "win" and end != "time"
        seconds.append(float(m.get("seconds", 0)))
        if not win:
            continue
        wins += 1
        water += end == "water"
        player = [r for r in m.get("runners", []) if r.get("player")]
        if player and player[0].get("highestStage", 0) < 1:
            no_climb += 1
    n = len(matches)
    return {"matches": n, "wins": wins, "winRate": wins / n if n else 0.0, "medianSeconds": quantile(seconds, 0.5),
            "waterWins": water, "winsWithoutClimb": no_climb}


def run_balance(game, first, last, seeds, bot, jobs, out):
    cmd = [game, "balance", "--levels", "%d-%d" % (first, last), "--seeds", str(seeds), "--bot", bot,
           "--jobs", str(jobs), "--out", out]
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # The balance command exits non-zero when a level misses a target: that is a result.
    path = os.path.join(out, "matches.jsonl")
    if not os.path.exists(path):
        raise RuntimeError("balance failed: %s\n%s" % (" ".join(cmd), done.stderr))
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def measure(game, position, args, bot="casual"):
    """The level's figures on seeds 1..--seeds and on 1..--wide-seeds (one run)."""
    out = tempfile.mkdtemp(prefix="retune-")
    try:
        matches = run_balance(game, position, position, max(args.seeds, args.wide_seeds), bot, args.jobs, out)
    finally:
        shutil.rmtree(out, ignore_errors=True)
    return summarise([m for m in matches if m.get("seed", 0) <= args.seeds]), summarise(matches)


def band_for(name, sequence, baseline):
    """The win-rate band of a level given its neighbours' figures."""
    i = sequence.index(name)
    lo, hi = WIN_BAND
    if i > 0 and sequence[i - 1] in baseline:
        lo = max(lo, baseline[sequence[i - 1]] - MAX_STEP_HARDER)
    if i + 1 < len(sequence) and sequence[i + 1] in baseline:
        hi = min(hi, baseline[sequence[i + 1]] + MAX_STEP_HARDER)
    return lo, hi


def misses(fig, band):
    out = []
    if not band[0] - 1e-9 <= fig["winRate"] <= band[1] + 1e-9:
        out.append("win %.0f%% outside %.0f-%.0f%%" % (fig["winRate"] * 100, band[0] * 100, band[1] * 100))
    if not LENGTH_BAND[0] <= fig["medianSeconds"] <= LENGTH_BAND[1]:
        out.append("median %.1f s" % fig["medianSeconds"])
    if fig["wins"] and fig["waterWins"] > WATER_WIN_SHARE * fig["wins"]:
        out.append("%d water wins" % fig["waterWins"])
    if fig["winsWithoutClimb"]:
        out.append("%d wins without a climb" % fig["winsWithoutClimb"])
    return out


def score(check, wide, band, aim):
    """Lower is better: both win rates' distance from the aim, and a charge for each result
    closer to an edge than the margins."""
    s = abs(check["winRate"] - aim) + abs(wide["winRate"] - aim)
    for fig in (check, wide):
        edge = min(fig["winRate"] - band[0], band[1] - fig["winRate"])
        s += max(0.0, MARGIN - edge) * 4
        length_edge = min(fig["medianSeconds"] - LENGTH_BAND[0], LENGTH_BAND[1] - fig["medianSeconds"])
        s += max(0.0, LENGTH_MARGIN - length_edge) * 0.06
        if fig["wins"]:
            s += max(0.0, fig["waterWins"] / fig["wins"] - WATER_WIN_SHARE / 2) * 4
    if misses(check, band):
        s += 10
    return s


def around(value, steps, lo, hi, digits):
    values = {round(min(max(value + d, lo), hi), digits) for d in steps}
    return sorted(int(v) for v in values) if digits == 0 else sorted(values)


def default_candidates(params):
    """One knob at a time, a few values either side of the plan's. The crown's place moves
    a ledge level the most; the water's pace and the bottom floor's blocks a stair level."""
    p = dict(levelgen.DEFAULTS)
    p.update(params)
    knobs = []
    if p["mode"] in ("ledges", "mixed"):
        knobs.append(("crownAt", around(p["crownAt"], [-0.06, -0.04, -0.02, 0, 0.02, 0.04], 0.5, 0.95, 2)))
    pace = p["waterPace"]
    if pace:
        knobs.append(("waterPace", around(pace, [pace * f for f in (-0.15, -0.08, 0.08, 0.15)], 8, 90, 1)))
    if p["mode"] == "bridges":
        bottom = p["bottomDensity"] if p["bottomDensity"] is not None else p["density"]
        knobs.append(("bottomDensity", around(bottom, [-0.04, -0.02, 0.02, 0.04], 0.08, 0.3, 2)))
    knobs.append(("opponentSpeed", around(p["opponentSpeed"], [-0.1, -0.05, 0.05, 0.1], 0.7, 1.3, 2)))
    if p["mode"] in ("ledges", "mixed"):
        knobs.append(("crownBlocks", around(p["crownBlocks"], [-2, -1, 1, 2], 0, 6, 0)))
    return [{k: v} for k, values in knobs for v in values if v != p[k]]


def parse_level_request(request):
    """"Level03" or "Level03:crownAt=0.7,0.72:waterPace=17,18" -> (name, candidates or None)."""
    parts = request.split(":")
    name, knobs = parts[0], []
    for part in parts[1:]:
        if "=" not in part:
            raise ValueError("%s: expected KNOB=V1,V2,... after the level's name" % request)
        knob, values = part.split("=", 1)
        if knob not in levelgen.DEFAULTS or knob in ("name", "seed", "mode", "settings"):
            raise ValueError("%s: %s is not a knob of the plan" % (request, knob))
        knobs.append([(knob, json.loads(v)) for v in values.split(",")])
    if not knobs:
        return name, None
    return name, [dict(combo) for combo in itertools.product(*knobs)]


def describe(candidate):
    return " ".join("%s=%s" % (k, json.dumps(v)) for k, v in candidate.items())


def percent(v):
    return "%3.0f%%" % (v * 100)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("levels", nargs="+", metavar="LEVEL[:KNOB=V1,V2...]")
    ap.add_argument("--game", default="build/floodtower")
    ap.add_argument("--plan", default="tools/levels.plan.json")
    ap.add_argument("--baseline", help="a full casual balance.json for the neighbours (default: run one first)")
    ap.add_argument("--seeds", type=int, default=30)
    ap.add_argument("--wide-seeds", type=int, default=90)
    ap.add_argument("--jobs", type=int, default=9)
    ap.add_argument("--aim", action="append", default=[], metavar="LEVEL=RATE",
                    help="aim at this win rate instead of the band's middle")
    ap.add_argument("--write", action="store_true", help="keep the chosen values in the plan and regenerate")
    ap.add_argument("--no-expert", action="store_true", help="skip the expert bot's run on each choice")
    args = ap.parse_args(argv)

    root = os.getcwd()
    levels_dir = os.path.join(root, "assets", "levels")
    sequence = level_sequence(root)
    plan = load_plan(args.plan)
    by_name = {level["name"]: level for level in plan["levels"]}
    try:
        requests = [parse_level_request(s) for s in args.levels]
        aims = {k: float(v) for k, v in (a.split("=", 1) for a in args.aim)}
    except ValueError as e:
        ap.error(str(e))
    for name, _ in requests:
        if name not in by_name or name not in sequence:
            ap.error("%s is not a level of the plan and the sequence" % name)
    requests.sort(key=lambda s: sequence.index(s[0]))

    if args.baseline:
        with open(args.baseline) as f:
            baseline = {lv["level"]: lv["winRate"] for lv in json.load(f)["levels"]}
    else:
        print("baseline: every level, seeds 1-%d" % args.seeds, flush=True)
        out = tempfile.mkdtemp(prefix="retune-")
        try:
            matches = run_balance(args.game, 1, len(sequence), args.seeds, "casual", args.jobs, out)
        finally:
            shutil.rmtree(out, ignore_errors=True)
        baseline = {name: summarise([m for m in matches if m.get("level") == name])["winRate"] for name in sequence}

    chosen = {}
    try:
        for name, candidates in requests:
            position = sequence.index(name) + 1
            original = by_name[name]
            candidates = candidates or default_candidates(original)
            band = band_for(name, sequence, baseline)
            aim = aims.get(name, (band[0] + band[1]) / 2)
            print("%s: band %s-%s, aim %s, %d candidates (seeds 1-%d and 1-%d)"
                  % (name, percent(band[0]), percent(band[1]), percent(aim), len(candidates), args.seeds,
                     args.wide_seeds), flush=True)
            best = None
            for candidate in [{}] + candidates:
                params = dict(original)
                params.update(candidate)
                try:
                    write_level(params, levels_dir)
                except ValueError as e:
                    print("  %-40s cannot be generated: %s" % (describe(candidate) or "(as planned)", e))
                    continue
                broken = check_level(args.game, os.path.join(levels_dir, name + ".json"))
                if broken:
                    print("  %-40s fails the level check: %s" % (describe(candidate) or "(as planned)", broken))
                    continue
                check, wide = measure(args.game, position, args)
                s = score(check, wide, band, aim)
                miss = misses(check, band)
                print("  %-40s win %s (1-%d: %s)  median %5.1f s (%5.1f s)  water %d/%d  score %.3f%s"
                      % (describe(candidate) or "(as planned)", percent(check["winRate"]), args.wide_seeds,
                         percent(wide["winRate"]), check["medianSeconds"], wide["medianSeconds"], check["waterWins"],
                         check["wins"], s,
                         "  misses: " + "; ".join(miss) if miss else ""), flush=True)
                if best is None or s < best[0] - 1e-9:
                    best = (s, candidate, check, wide)
            s, candidate, check, wide = best
            params = dict(original)
            params.update(candidate)
            write_level(params, levels_dir)
            expert = None
            if not args.no_expert:
                expert, _ = measure(args.game, position, argparse.Namespace(seeds=args.seeds, wide_seeds=args.seeds,
                                                                            jobs=args.jobs), bot="expert")
            print("  chosen: %s: win %s (1-%d: %s), median %.1f s%s" % (
                describe(candidate) or "as planned", percent(check["winRate"]), args.wide_seeds,
                percent(wide["winRate"]), check["medianSeconds"],
                ", expert %s%s" % (percent(expert["winRate"]), "" if expert["winRate"] > check["winRate"]
                                   else "  (NOT above casual)") if expert else ""), flush=True)
            baseline[name] = check["winRate"]
            chosen[name] = (candidate, check)
            by_name[name] = params
    finally:
        if not args.write:
            for name, _ in requests:
                write_level(dict(next(lv for lv in plan["levels"] if lv["name"] == name)), levels_dir)

    print("group means (with the choices):")
    with open(os.path.join(root, "assets", "config", "LevelGroupConfig.json")) as f:
        groups = json.load(f)["groups"]
    before = None
    for g in groups:
        mean = sum(baseline[n] for n in g["levels"]) / len(g["levels"])
        print("  %-10s %s%s" % (g["name"], percent(mean), "  NOT below the group before" if before is not None
                                and mean >= before else ""))
        before = mean

    if args.write:
        for level in plan["levels"]:
            if level["name"] in chosen and chosen[level["name"]][0]:
                candidate, check = chosen[level["name"]]
                targets = level.pop("targets", {})
                # A knob the level did not name and the choice leaves at its default stays unnamed.
                level.update({k: v for k, v in candidate.items() if k in level or v != levelgen.DEFAULTS[k]})
                level["targets"] = targets  # kept last, beside the knobs
                level["targets"]["winRate"] = round(check["winRate"], 2)
                level["targets"]["medianSeconds"] = round(check["medianSeconds"])
        save_plan(args.plan, plan)
        for level in plan["levels"]:
            write_level(level, levels_dir)
        print("wrote %s and regenerated %s" % (args.plan, levels_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
