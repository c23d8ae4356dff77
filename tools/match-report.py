#!/usr/bin/env python3
"""Plays headless autoplay matches in parallel and sums up their reports per level.

  tools/match-report.py --game build/floodtower --levels 1-27 --seeds 1-20 --jobs 6 \\
      --out runs/normal.jsonl
  tools/match-report.py --game build/floodtower --seeds 1-10 --out runs/idle.jsonl \\
      -- --no-water --bot idle --max-seconds 180
  tools/match-report.py --summary runs/idle.jsonl      (only the table, from earlier runs)

Each match is a process of its own (`--headless --autoplay --level N --seed S --report F`,
then the options after `--`); the table has one row per level: matches, wins of the bot,
the longest stand-still of any opponent, and the share of matches in which an opponent
reached the top stage within --top-within seconds. The report fields are in docs/report.md.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def parse_range(text):
    values = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        values += list(range(int(lo), int(hi or lo) + 1))
    return values


def play(game, level, seed, extra, out_dir):
    report = os.path.join(out_dir, "L%02d-S%d.jsonl" % (level, seed))
    data = os.path.join(out_dir, "data-L%02d-S%d" % (level, seed))
    cmd = [game, "--headless", "--autoplay", "--data-dir", data, "--level", str(level - 1), "--seed", str(seed),
           "--report", report] + extra
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(report) as f:
        return [json.loads(line) for line in f if line.strip()]


def summary(matches, top_within):
    levels = {}
    for m in matches:
        levels.setdefault(m["level"], []).append(m)
    rows = ["| level | matches | bot wins | end crown/water/time | max opponent stuckSeconds | "
            "opponent on top within %g s |" % top_within,
            "|---|---|---|---|---|---|"]
    for name in sorted(levels):
        ms = levels[name]
        wins = sum(m["result"] == "win" for m in ms)
        ends = [sum(m["end"] == e for m in ms) for e in ("crown", "water", "time")]
        opponents = [r for m in ms for r in m["runners"] if not r["player"]]
        stuck = max((r["stuckSeconds"] for r in opponents), default=0)
        on_top = sum(any(not r["player"] and r["topAt"] is not None and r["topAt"] <= top_within
                         for r in m["runners"]) for m in ms)
        rows.append("| %s | %d | %d | %d/%d/%d | %.1f | %d/%d |" % (name, len(ms), wins, ends[0], ends[1], ends[2],
                                                                 stuck, on_top, len(ms)))
    return "\n".join(rows)


def main(argv):
    extra = []
    if "--" in argv:
        extra = argv[argv.index("--") + 1:]
        argv = argv[:argv.index("--")]
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default="build/floodtower")
    ap.add_argument("--levels", default="1-27", help="level numbers, e.g. 1-27 or 3,5,14")
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--out", help="all reports together, one JSON line per match")
    ap.add_argument("--top-within", type=float, default=120)
    ap.add_argument("--summary", help="only print the table of an earlier --out file")
    args = ap.parse_args(argv)
    if args.summary:
        with open(args.summary) as f:
            print(summary([json.loads(line) for line in f if line.strip()], args.top_within))
        return 0
    work = tempfile.mkdtemp(prefix="floodtower-matches-")
    jobs = [(level, seed) for level in parse_range(args.levels) for seed in parse_range(args.seeds)]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda j: play(args.game, j[0], j[1], extra, work), jobs))
    matches = [m for r in results for m in r]
    if args.out:
        with open(args.out, "w") as f:
            for m in matches:
                f.write(json.dumps(m) + "\n")
    print(summary(matches, args.top_within))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
