#!/usr/bin/env python3
"""A big placement battle for scripts/big-battle: its assets and its clicks.

    big_battle_plan.py ASSETS PER_SIDE BATTLE_SECONDS OUT_ASSETS SCRIPT

Copies the game's ASSETS folder to OUT_ASSETS with one level of its own:
PER_SIDE enemies (three quarters "Raider", the back quarter "Raider
archer") in a square formation of 2 m slots, facing as many troops of the
player's on the mirrored grid, on a field made big enough for both (the
"Meadow" scene, its ground, walk area and enemy army moved out, its props
taken off so nothing but the armies stands on the navigation mesh). The
enemies appear one a frame, and the level's coins pay for every troop.

Writes to SCRIPT the clicks, at a frame time of 0.02 s (one physics step a
frame): the grid view, then swordsmen on cells 0, 1, 2, ... (the front
rows) and bowmen behind them, PER_SIDE troops in all, then the start button
once every enemy stands. Prints the frame count to run: the start frame
plus BATTLE_SECONDS of battle.
"""
import json
import math
import shutil
import sys

DT = 0.02
SLOT = 2.0  # metres between enemy slots, and between the player's grid cells


def main():
    assets, per_side, battle_seconds, out_assets, script_path = sys.argv[1:6]
    per_side, battle_seconds = int(per_side), float(battle_seconds)
    shutil.copytree(assets, out_assets, dirs_exist_ok=True)

    # Enemy slots per side S, and the asset's grid size (the player's grid has
    # twice as many cells a side) so that both hold PER_SIDE units.
    slots = max(2, math.ceil(math.sqrt(per_side)))
    slots += slots % 2
    archers = per_side // 4
    units = ["Raider"] * (per_side - archers) + ["Raider archer"] * archers
    units += [None] * (slots * slots - per_side)

    data_path = f"{out_assets}/resources/placement/Level data.json"
    data = json.load(open(data_path))
    data["levels"] = [{"gridSize": slots, "units": units, "playerCoins": 100 * per_side, "scene": "Meadow"}]
    data["gridSize"] = slots // 2
    data["spawnDelay"] = 0.001  # one enemy a frame
    data["placeRange"] = 100000
    json.dump(data, open(data_path, "w"), indent=2)

    # The formation reaches `half` metres from the army's centre each way;
    # the army and the player's grid stand 6 m off the battle line (x = 0).
    half = slots * SLOT / 2
    army_x = -(2 * math.ceil((half + 6) / 2))  # even coordinates, as the army asks
    width = 2 * (abs(army_x) + half) + 20
    depth = 2 * half + 20
    scene_path = f"{out_assets}/scenes/Meadow.json"
    scene = json.load(open(scene_path))
    kept = []
    for o in scene["objects"]:
        if o.get("name") in ("GroundTiles", "Path", "Props"):
            continue
        if o.get("name") == "Battle ground":
            o["scale"] = [width, 1, depth]
        if o.get("name") == "Walk area":
            o["components"]["WalkArea"]["area"] = [width - 10, 10, depth - 10]
        if o.get("name") == "Enemy army":
            o["position"] = [army_x, 0, 0]
        kept.append(o)
    scene["objects"] = kept
    json.dump(scene, open(scene_path, "w"), indent=1)

    lines = [{"frame": 60, "click": "Canvas/Buttons/GridButton"}]
    frame, selected = 90, 0
    troops = ["Swordsman"] * (per_side - archers) + ["Bowman"] * archers
    buttons = {"Swordsman": 0, "Bowman": 4}
    for cell, troop in enumerate(troops):
        if buttons[troop] != selected:
            selected = buttons[troop]
            lines.append({"frame": frame, "click": f"Canvas/LeftPanel/Characters/{selected}"})
            frame += 1
        lines.append({"frame": frame, "click": f"Canvas/GridView/Cells/{cell}"})
        frame += 1
    start = max(frame, per_side + 30) + 10
    lines.append({"frame": start, "click": "Canvas/Buttons/StartButton"})
    with open(script_path, "w") as f:
        for line in lines:
            f.write(json.dumps(line) + "\n")
    print(start + int(round(battle_seconds / DT)))


if __name__ == "__main__":
    main()
