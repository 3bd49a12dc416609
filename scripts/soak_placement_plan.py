#!/usr/bin/env python3
"""The placement soak's input script and plan (used by scripts/soak).

    soak_placement_plan.py ASSETS SECONDS DT SCRIPT PLAN

Writes to SCRIPT the clicks that play the campaign in one process from the
menu, for at least SECONDS of game time: each level is first lost (a single
swordsman; "Restart" on the defeat panel) and then won (one troop of the same
kind for every enemy and swordsmen for the coins left; "Next level"), in turn
through every level; after the last, "Next level" opens the end screen, whose
button goes back to the menu, where Campaign and the first level's button
start the round again. Every click waits for its scene with a margin: battles
are decided within 40 s (lost) or 60 s (won), and a new scene is given 2 s
after its half-second fade (its enemies appear one by one in the first second).

PLAN gets one tab-separated line per cycle: index, kind, level, ending,
scene, end, settled; kind is menu (Campaign and a level button), lose, win or
end (the end screen's button), ending the end panel trigger the cycle must
show (defeat, victory or -), scene the scene its last click loads, end the
frame of that click and settled the frame by which that scene is up.
"""
import json
import sys

TROOPS = ["Swordsman", "Shield bearer", "Spearman", "Hammer knight", "Bowman"]
ANSWER = {"Raider": "Swordsman", "Bulwark": "Shield bearer", "Pikeman": "Spearman",
          "Brute": "Hammer knight", "Raider archer": "Bowman"}
PRICE = {"Swordsman": 10, "Shield bearer": 12, "Spearman": 12, "Hammer knight": 25, "Bowman": 12}
PAGE = "Canvas/LevelSelection/Pages/Level page(Clone)"


def rank(troop):
    # Front to back: sturdy troops in the row nearest the enemy, archers last.
    if troop in ("Shield bearer", "Hammer knight"):
        return 0
    return 2 if troop == "Bowman" else 1


def main():
    assets, seconds, dt, script_path, plan_path = sys.argv[1:6]
    seconds, dt = float(seconds), float(dt)
    levels = json.load(open(f"{assets}/resources/placement/Level data.json"))["levels"]
    frames_of = lambda s: int(round(s / dt))
    settle = frames_of(2.5)  # a scene change (half a second of fade) and its first second are done by then
    lines, plan = [], []

    def click(frame, path):
        lines.append({"frame": frame, "click": path})

    def place(begin, army):
        # From the level's first frames: the grid view at 1 s, the troops on
        # cells 0, 1, 2, ... from 1.5 s, the battle started just after.
        army = sorted(army, key=rank)
        click(begin + frames_of(1.0), "Canvas/Buttons/GridButton")
        frame, selected = begin + frames_of(1.5), 0
        for cell, troop in enumerate(army):
            if TROOPS.index(troop) != selected:
                selected = TROOPS.index(troop)
                click(frame, f"Canvas/LeftPanel/Characters/{selected}")
                frame += 1
            click(frame, f"Canvas/GridView/Cells/{cell}")
            frame += 1
        start = frame + 5
        click(start, "Canvas/Buttons/StartButton")
        return start

    # The menu is the first scene: Campaign, then the first level's button.
    frame = frames_of(0.5)
    target = frames_of(seconds)
    while True:
        click(frame, "Canvas/StartPanel/Campaign")
        end = frame + frames_of(0.5)
        click(end, f"{PAGE}/0")
        frame = end + settle
        plan.append((len(plan), "menu", 1, "-", levels[0]["scene"], end, frame))
        for i, level in enumerate(levels):
            start = place(frame, ["Swordsman"])
            end = start + frames_of(40)
            click(end, "Canvas/EndPanel/Defeat/RestartButton")
            frame = end + settle
            plan.append((len(plan), "lose", i + 1, "defeat", level["scene"], end, frame))
            if frame >= target:
                break
            army = [ANSWER[u] for u in level["units"] if u is not None]
            coins = level["playerCoins"] - sum(PRICE[t] for t in army)
            army += ["Swordsman"] * (coins // 10)
            start = place(frame, army)
            end = start + frames_of(60)
            click(end, "Canvas/EndPanel/Victory/NextButton")
            frame = end + settle
            scene = levels[i + 1]["scene"] if i + 1 < len(levels) else "End screen"
            plan.append((len(plan), "win", i + 1, "victory", scene, end, frame))
            if frame >= target:
                break
        if frame >= target:
            break
        # The end screen's button goes back to the menu.
        end = frame + frames_of(0.5)
        click(end, "Canvas/MenuButton")
        frame = end + settle
        plan.append((len(plan), "end", "-", "-", "Menu", end, frame))
        if frame >= target:
            break

    with open(script_path, "w") as out:
        for line in lines:
            out.write(json.dumps(line, separators=(",", ":")) + "\n")
    with open(plan_path, "w") as out:
        for row in plan:
            out.write("\t".join(str(v) for v in row) + "\n")


main()
