#!/usr/bin/env python3
"""Writes the deliberately broken content files under tests/fixtures/levels/.

Each file breaks one rule of the level checker; tests/content/LevelCheckFixturesTest.cpp
names the message each must produce. A folder holds files that are checked together
(a level and the Config it is judged against). Run from the repository root:

  tools/make-level-fixtures.py
"""

import copy
import json
import os

OUT = os.path.join("tests", "fixtures", "levels")


def base_level():
    """A small valid level: three stages climbed by ledges, two opponents."""
    def stage(y, z0, depth, last=False):
        s = {"position": [0, y, z0 + depth / 2], "size": [10, depth],
             "blocks": {"items": [[-2, z0 + 3], [0, z0 + 3], [2, z0 + 3, 45]]}}
        if not last:
            s["transitionPoints"] = [{"start": [0, z0 + depth - 1], "end": [0, z0 + depth + 1.5]}]
        return s
    return {
        "format": 1,
        "settings": {"enemyAiType": "Default"},
        "stages": [stage(0, 0, 12), stage(0.9, 12, 12), stage(1.8, 24, 12, last=True)],
        "crown": {"position": [0, 33]},
        "water": {"height": -0.9, "delay": 5, "speed": 0.05},
        "player": {"position": [0, 1.5]},
        "opponents": [{"position": [-2, 1.5]}, {"position": [2, 1.5], "enemyType": "Aggresive"}],
        "podium": {"position": [12, 3, 30], "points": [{"position": [12, 4, 30]}, {"position": [11, 3.5, 30]},
                                                      {"position": [13, 3.2, 30]}]},
    }


def bridge_level():
    """The base level climbed by stairs instead: each stage 3 blocks (0.9) up."""
    level = base_level()
    level["settings"]["enemyAiType"] = "BlockBridge"
    for i, s in enumerate(level["stages"][:-1]):
        del s["transitionPoints"]
        z_end = s["position"][2] + s["size"][1] / 2
        s["bridges"] = [{"position": [3, z_end - 3], "length": 3}]
    return level


def write(name, content):
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if isinstance(content, str):
            f.write(content)
        else:
            f.write(json.dumps(content, indent=2) + "\n")


def variant(change, start=base_level):
    level = copy.deepcopy(start())
    change(level)
    return level


def main():
    write("valid_ledges.json", base_level())
    write("valid_bridges.json", bridge_level())

    write("broken_syntax.json", '{\n  "format": 1,\n  "stages": [,]\n}\n')
    write("broken_not_an_object.json", "[1, 2, 3]\n")
    write("broken_format.json", variant(lambda l: l.update(format=2)))
    write("broken_unknown_field.json", variant(lambda l: l["stages"][0].update(heigth=0.3)))
    write("broken_wrong_type.json", variant(lambda l: l["water"].update(speed="fast")))
    write("broken_missing_player.json", variant(lambda l: l.pop("player")))

    def off_grid(l):
        l["stages"][1]["position"][1] = 1.0
    write("broken_height_not_whole_blocks.json", variant(off_grid))

    def one_opponent(l):
        l["opponents"] = l["opponents"][:1]
    write("broken_one_opponent.json", variant(one_opponent))

    def two_places(l):
        l["podium"]["points"] = l["podium"]["points"][:2]
    write("broken_two_podium_places.json", variant(two_places))

    def no_climb(l):
        del l["stages"][1]["transitionPoints"]
    write("broken_no_climbing_point.json", variant(no_climb))

    def no_bridge(l):
        del l["stages"][1]["bridges"]
    write("broken_no_bridge.json", variant(no_bridge, bridge_level))

    def short_bridge(l):
        l["stages"][0]["bridges"][0]["length"] = 2
    write("broken_bridge_too_short.json", variant(short_bridge, bridge_level))

    def long_stair(l):
        # A stair of 10 steps: one more than the 9 blocks a bridge climber collects.
        l["stages"][0]["bridges"][0].update(length=10, position=[3, 2])
        l["stages"][1]["position"][1] = 3.0
        l["stages"][2]["position"][1] = 3.9
    write("broken_stair_too_long_for_climbers.json", variant(long_stair, bridge_level))

    def sideways_bridge(l):
        l["stages"][0]["bridges"][0].update(heading=90, position=[1, 6])
    write("broken_bridge_misses_stage.json", variant(sideways_bridge, bridge_level))

    def climb_on_stair(l):
        # A stair on stage 0 whose steps cover the climbing point's start.
        l["stages"][0]["bridges"] = [{"position": [0, 9], "length": 3}]
    write("broken_climb_on_stair.json", variant(climb_on_stair))

    def block_off(l):
        l["stages"][0]["blocks"]["items"].append([30, 5])
    write("broken_block_off_stage.json", variant(block_off))

    def block_in_stair(l):
        l["stages"][0]["blocks"]["items"].append([3, 10.8])
    write("broken_block_in_stair.json", variant(block_in_stair, bridge_level))

    def grid_overflows(l):
        l["stages"][1]["blocks"] = {"grids": [{"center": [0, 18], "columns": 12, "rows": 2}]}
    write("broken_grid_off_stage.json", variant(grid_overflows))

    def crown_low(l):
        l["crown"]["position"] = [0, 20]
    write("broken_crown_not_on_top.json", variant(crown_low))

    def wet_start(l):
        l["water"]["height"] = 0.3
    write("broken_water_above_floor.json", variant(wet_start))

    def early_schedule(l):
        del l["water"]["speed"]
        l["water"]["schedule"] = [{"time": 3, "height": 0.6}, {"time": 20, "height": 1.5}]
    write("broken_water_schedule_early.json", variant(early_schedule))

    def stage_lower(l):
        l["stages"][2]["position"][1] = 0.6
    write("broken_stage_not_higher.json", variant(stage_lower))

    # Sets checked together: a level and the Config it is judged against.
    few = json.load(open(os.path.join("assets", "config", "Config.json")))
    few["nicknames"] = ["Alpha", "Bravo"]
    write("few_nicknames/Config.json", few)

    def three_opponents(l):
        l["opponents"].append({"position": [3, 1.5]})
    write("few_nicknames/ThreeOpponents.json", variant(three_opponents))

    colourless = json.load(open(os.path.join("assets", "config", "Config.json")))
    colourless["enemies"]["materials"] = []
    write("no_colours/Config.json", colourless)

    twice = json.load(open(os.path.join("assets", "config", "Config.json")))
    twice["nicknames"].append(twice["nicknames"][3])
    write("repeated_nickname/Config.json", twice)

    groups = json.load(open(os.path.join("assets", "config", "LevelGroupConfig.json")))
    groups["groups"][1]["levels"][4] = "Level99"
    write("unknown_level/LevelGroupConfig.json", groups)
    write("no_levels/LevelGroupConfig.json", {"groups": [{"name": "Empty", "sprite": "group_empty", "levels": []}]})

    hats = json.load(open(os.path.join("assets", "config", "HatConfig.json")))
    hats["hats"][2]["look"] = "fedora #202020"
    write("bad_hat_look/HatConfig.json", hats)
    write("no_hats/HatConfig.json", {"hats": []})

    ads = json.load(open(os.path.join("assets", "config", "AdConfig.json")))
    ads["androidAdUnitId"]["interstitial"] = ""
    write("ads_missing_unit/AdConfig.json", ads)
    print("wrote the fixtures to", OUT)


if __name__ == "__main__":
    main()
