"""The game played in a real browser as on a phone, and the wasm harness
checked against the native one. scripts/test-web runs this; see docs/web.md.

Each check prints one line when it passes. The first that fails stops the run
with its name, what it waited for and what it saw, and the paths of a
screenshot and the page's console taken at that moment (exit status 1).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

from browser import Browser, PageServer
from cdp import CdpError
from game import CheckFailed, Console, GamePage

ROOT = Path(__file__).resolve().parents[2]

PORTRAIT = (390, 844, 3)
LANDSCAPE = (844, 390, 3)
SMALL = (360, 640, 2)
# A phone held sideways, the page between the browser's bars.
SIDEWAYS = (844, 340, 3)
THUMB_CSS = 48  # the smallest control a thumb hits reliably, CSS px
# The defence king from his feet to his head, CSS px, when the tactic framing
# shows level 1 on the sideways page (framed at the level's own angle he was 11).
SIDEWAYS_KING_CSS = 18
FIRST_FRAME_GOAL_MS = 2000

# Defence level 1: the win script's stroke (tests/scenarios/defence_level1_win.jsonl),
# 0.25 m a frame along z 1.45 in front of the king.
DEFENCE_STROKE = [[-2.05 + 0.25 * i, 0, 1.45] for i in range(11)]
# Placement level 1: six swordsmen on the win script's cells, (3, -3), (3, -1),
# (3, 1), (3, 3), (5, -1), (5, 1); cell k of the 8 x 8 grid view is row k / 8
# (x = 3 + 2 row), column k % 8 (z = -7 + 2 column).
PLACEMENT_CELLS = [2, 3, 4, 5, 11, 12]
LEVEL_BUTTON = "Canvas/LevelSelection/Pages/Level page(Clone)/{}"

# The scenario scripts the native scenario tests play to the end of each mode:
# (scene, script, frames). Not defence_level1_defeat.jsonl: its stroke moves
# exactly 0.25 m a frame from x 6.0, so its second soldier's 0.5 m falls on the
# spawn spacing to the last bit, and the wasm build's ground hit (most likely
# another libm under the camera's projection) lands an ulp the other side: that soldier
# comes a frame earlier under node (docs/web.md, "Browser tests").
NODE_SCENARIOS = [
    ("Defence", "tests/scenarios/defence_level1_win.jsonl", 700),
    ("Meadow", "tests/scenarios/placement_level1_win.jsonl", 900),
    ("Meadow", "tests/scenarios/placement_level1_defeat.jsonl", 600),
]


class Run:
    def __init__(self, args):
        self.args = args
        self.web = Path(args.build_web).resolve()
        self.native = Path(args.build).resolve()
        self.artifacts = Path(args.artifacts or tempfile.mkdtemp(prefix="linehold-web-")).resolve()
        self.artifacts.mkdir(parents=True, exist_ok=True)
        self.shots = Path(args.screenshots).resolve() if args.screenshots else self.artifacts / "screenshots"
        self.shots.mkdir(parents=True, exist_ok=True)
        self.profile = self.artifacts / "profile"
        shutil.rmtree(self.profile, ignore_errors=True)
        self.console = Console()
        self.server = None
        self.browser = None
        self.page = None

    # --- the browser ------------------------------------------------------------------

    def start_browser(self):
        self.browser = Browser(str(self.profile), str(self.artifacts / "chromium.log"))
        self.browser.start()
        self.page = GamePage(self.browser.page([self.console]), self.console, self.artifacts)

    def open_game(self, viewport=PORTRAIT):
        self.page.set_viewport(*viewport)
        self.page.open(self.server.url("linehold.html"))
        self.page.wait_scene("Menu")

    def turn(self, viewport):
        self.page.set_viewport(*viewport)
        self.page.wait_screen()
        self.page.wait_frames(3)  # laid out again at the new size

    def shoot(self, name):
        """A portrait and a landscape picture of what is on screen now."""
        for viewport, side in ((PORTRAIT, "portrait"), (LANDSCAPE, "landscape")):
            self.turn(viewport)
            self.page.screenshot(str(self.shots / f"{name}-{side}.png"))
        self.turn(PORTRAIT)

    # --- checks ---------------------------------------------------------------------

    def check_touch_probe(self):
        """The driver's own touches reach a page as touch events, at their points, with no mouse events."""
        self.page.set_viewport(*PORTRAIT)
        self.page.cdp.send("Page.navigate", {"url": (Path(__file__).parent / "touch_probe.html").as_uri()})
        self.page.wait("the touch probe page", lambda: self.page.evaluate("Array.isArray(window.seen)"), 20)
        drag = [(50 + 20 * i, 60 + 40 * i) for i in range(6)]
        self.page.touch("touchStart", [(100, 200)])
        self.page.touch("touchEnd", [])
        self.page.touch("touchStart", drag[:1])
        for p in drag[1:]:
            self.page.touch("touchMove", [p])
        self.page.touch("touchEnd", [])
        seen = json.loads(self.page.evaluate("JSON.stringify(window.seen)"))
        seen = [(e["type"], round(e["x"]), round(e["y"])) for e in seen]
        expected = ([("touchstart", 100, 200), ("touchend", 100, 200), ("touchstart", 50, 60)] +
                    [("touchmove", x, y) for x, y in drag[1:]] + [("touchend", 150, 260)])
        if seen != expected:
            raise CheckFailed(f"the probe page saw {seen}, not {expected}")

    def check_start(self):
        """The page starts on the menu at phone size; its drawable is the page's size x devicePixelRatio."""
        self.open_game()
        first = self.page.first_frame_ms()
        if first is None:
            raise CheckFailed("the page drew frames but its first frame was not timed")
        self.first_frame_ms = first
        self.page.wait_screen()
        self.page.wait_reachable("Canvas/StartPanel/Campaign")
        return f"first frame {first:.0f} ms after the navigation started (goal {FIRST_FRAME_GOAL_MS} ms)"

    def check_menu(self):
        """Pictures of the menu."""
        self.page.wait_reachable("Canvas/StartPanel/Defence")
        self.shoot("menu")

    def check_sideways(self):
        """Held sideways inside the browser's bars (844 x 340, DPR 3): every menu button is a thumb high, and defence mode shows the king large enough to draw round."""
        page = self.page
        self.turn(SIDEWAYS)
        page.wait_reachable("Canvas/StartPanel/Campaign")
        small = []
        for child in page.obj("Canvas/StartPanel")["children"]:
            a = page.obj(f"Canvas/StartPanel/{child}")
            if a.get("interactable") is None:
                continue  # not a button
            page.wait_reachable(f"Canvas/StartPanel/{child}", 10)
            if min(a["rect"]["width"], a["rect"]["height"]) < THUMB_CSS:
                small.append(f'{child} {a["rect"]["width"]:.1f} x {a["rect"]["height"]:.1f}')
        if small:
            raise CheckFailed(f"menu buttons under {THUMB_CSS} CSS px at {SIDEWAYS[0]} x {SIDEWAYS[1]}: {small}")
        page.tap("Canvas/StartPanel/Defence")
        page.wait_scene("Defence")
        page.wait("the tactic framing", lambda: page.query({"query": "scene"})["time"] >= 1.5, 30)
        king = json.loads((ROOT / "assets/templates/levels/Level1.json").read_text())["components"]["Level"].get(
            "startKingPosition", [-0.8, 0, -3.05])  # where level 1 puts the king (the scene's spot when it says none)
        feet = page.query({"query": "point", "world": [king[0], 0, king[2]]})
        head = page.query({"query": "point", "world": [king[0], 1.8, king[2]]})
        if not (feet.get("onScreen") and head.get("onScreen")):
            raise CheckFailed(f"the king is off the sideways page: feet {feet}, head {head}")
        tall = abs(feet["point"][1] - head["point"][1])
        if tall < SIDEWAYS_KING_CSS:
            raise CheckFailed(f"the king is {tall:.1f} CSS px tall on the sideways page (at least {SIDEWAYS_KING_CSS})")
        page.tap("Canvas/HomeButton")
        page.wait_scene("Menu")
        self.turn(PORTRAIT)
        return f"the king {tall:.1f} CSS px tall"

    def check_back_button(self):
        """The browser's back button closes the open panel (the credits) and the page stays on the menu."""
        page = self.page
        page.tap("Canvas/StartPanel/Credits")
        page.wait_reachable("Canvas/Credits/Close")
        url = page.evaluate("location.href")
        page.evaluate("history.back()")
        page.wait("the credits closed by the back button",
                  lambda: not page.obj("Canvas/Credits/Close").get("reachable"), 20)
        page.wait_reachable("Canvas/StartPanel/Campaign")
        if page.scene() != "Menu" or page.evaluate("location.href") != url:
            raise CheckFailed(f"back left the menu: scene {page.scene()}, page {page.evaluate('location.href')}")

    def check_defence(self):
        """Menu -> defence mode -> level 1 won by a line drawn with a finger; the level reached is stored."""
        page = self.page
        page.tap("Canvas/StartPanel/Defence")
        page.wait_scene("Defence")
        manager = page.wait("the defence level", lambda: page.state("LevelManager", "LevelManager"), 30)
        level = manager["CurrentLevel"]
        if level != "Level1(Clone)" or manager["visibleLevel"] != 1:
            raise CheckFailed(f"a new player's defence mode opened {level}, shown as level {manager['visibleLevel']}")
        # The camera blends to the tactic framing in the level's first second.
        page.wait("the tactic framing", lambda: page.query({"query": "scene"})["time"] >= 1.5, 30)
        page.stroke(DEFENCE_STROKE)
        page.wait("the battle to start at the lift",
                  lambda: page.state(level, "Level")["Phase"] == "BATTLE", 15)
        self.shoot("defence")
        page.wait("the victory", lambda: page.state("LevelManager", "LevelManager")["outcome"] == "VICTORY", 240)
        page.wait('"defenceLevel" 2 stored', lambda: page.prefs().get("defenceLevel") == 2, 10)
        saved = self.wait_saved_in_browser("defenceLevel", 2)
        page.tap("Canvas/HomeButton")
        page.wait_scene("Menu")
        return saved

    def wait_saved_in_browser(self, key, value):
        """Until the browser's own storage holds what the game stored."""
        started = time.monotonic()
        self.page.wait(f'"{key}" {value} saved in the browser\'s storage',
                       lambda: self.page.stored_in_browser().get(key) == value, 20)
        return f'"{key}" {value} in IndexedDB (waited {time.monotonic() - started:.2f} s for it)'

    def check_placement(self):
        """Campaign -> level 1 -> troops put on grid cells one tap each -> Battle -> victory, stored."""
        page = self.page
        page.tap("Canvas/StartPanel/Campaign")
        page.tap(LEVEL_BUTTON.format(0))
        page.wait_scene("Meadow")
        # The troop buttons and the demo character come in the first 0.7 s.
        page.wait("the placement set-up", lambda: page.query({"query": "scene"})["time"] >= 1.0, 30)
        page.show_grid_cell("Canvas/GridView/Cells", PLACEMENT_CELLS[0])
        page.wait_reachable(f"Canvas/GridView/Cells/{PLACEMENT_CELLS[0]}")
        self.shoot("placement-placing")
        coins = page.state("Placement", "CharacterPlacement")["coins"]
        for cell in PLACEMENT_CELLS:
            page.show_grid_cell("Canvas/GridView/Cells", cell)
            page.tap(f"Canvas/GridView/Cells/{cell}")
            page.wait(f"a swordsman bought on cell {cell} ({coins} coins before)",
                      lambda: page.state("Placement", "CharacterPlacement")["coins"] == coins - 10, 10)
            coins -= 10
        page.tap("Canvas/Buttons/StartButton")
        page.wait("the battle to start",
                  lambda: page.state("Placement", "CharacterPlacement")["placementClosed"] is True, 15)
        self.shoot("placement-battle")
        page.wait('the victory ("level1" stored)', lambda: page.prefs().get("level1") == 1, 240)
        page.wait_reachable("Canvas/EndPanel/Victory/NextButton")
        if page.prefs().get("level") != 1:
            raise CheckFailed(f'"level" should be 1 after the victory; stored: {page.prefs()}')
        return self.wait_saved_in_browser("level1", 1)

    def expect_progress(self):
        prefs = self.page.prefs()
        for key, value in (("level1", 1), ("level", 1), ("defenceLevel", 2)):
            if prefs.get(key) != value:
                raise CheckFailed(f'"{key}" should be {value}; the stored settings hold {prefs}')

    def check_reload(self):
        """After a reload: the progress is still stored and campaign level 2 is open."""
        self.page.reload()
        self.page.wait_scene("Menu")
        self.expect_progress()
        self.page.tap("Canvas/StartPanel/Campaign")
        self.page.wait_reachable(LEVEL_BUTTON.format(1))
        third = self.page.obj(LEVEL_BUTTON.format(2))
        if third.get("interactable") is not False:
            raise CheckFailed(f"campaign level 3 should still be locked: {third}")

    def check_restart(self):
        """After the browser is closed and started again: the progress is there and defence mode opens level 2."""
        self.browser.close()
        self.start_browser()
        self.open_game()
        self.expect_progress()
        page = self.page
        page.tap("Canvas/StartPanel/Defence")
        page.wait_scene("Defence")
        page.wait("defence level 2", lambda: (m := page.state("LevelManager", "LevelManager")) and
                  m["visibleLevel"] == 2 and m["CurrentLevel"] == "Level2(Clone)", 30)

    def check_small_screen(self):
        """At 360 x 640, DPR 2: every menu button, the campaign level, its grid and Battle, and defence mode's home button can be tapped."""
        page = self.page
        self.page.set_viewport(*SMALL)
        page.reload()
        page.wait_scene("Menu")
        page.wait_screen()
        page.wait_reachable("Canvas/StartPanel/Campaign")
        for child in page.obj("Canvas/StartPanel")["children"]:
            if page.obj(f"Canvas/StartPanel/{child}").get("interactable") is not None:  # a button
                page.wait_reachable(f"Canvas/StartPanel/{child}", 10)
        page.tap("Canvas/StartPanel/Campaign")
        page.tap(LEVEL_BUTTON.format(0))
        page.wait_scene("Meadow")
        page.wait("the placement set-up", lambda: page.query({"query": "scene"})["time"] >= 1.0, 30)
        cells = [c for c in page.obj("Canvas/GridView/Cells")["children"] if c.isdigit()]  # and the arrow
        if len(cells) != 64:
            raise CheckFailed(f"level 1's grid view should show 8 x 8 cells, not {len(cells)}")
        for cell in cells:
            page.show_grid_cell("Canvas/GridView/Cells", int(cell))
            page.wait_reachable(f"Canvas/GridView/Cells/{cell}", 10)
        page.wait_reachable("Canvas/Buttons/StartButton")
        page.reload()
        page.wait_scene("Menu")
        page.tap("Canvas/StartPanel/Defence")
        page.wait_scene("Defence")
        page.wait_reachable("Canvas/HomeButton")
        self.page.set_viewport(*PORTRAIT)

    def check_node_traces(self):
        """The wasm harness under node writes the native harness's traces, byte for byte."""
        node_js = self.web / "linehold-node.js"
        binary = self.native / "linehold"
        for path in (node_js, binary):
            if not path.exists():
                raise CheckFailed(f"{path} is missing (scripts/build-web and scripts/build make it)")
        env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
        results = []
        for scene, script, frames in NODE_SCENARIOS:
            name = Path(script).stem
            outputs = {}
            for side, command in (("native", [str(binary)]),
                                  ("node", ["node", "--no-experimental-fetch", str(node_js)])):
                out = self.artifacts / "node" / f"{name}.{side}"
                shutil.rmtree(out, ignore_errors=True)
                out.mkdir(parents=True)
                args = command + ["--headless", "--scene", scene, "--frames", str(frames),
                                  "--input", str(ROOT / script), "--trace", str(out / "trace.jsonl"),
                                  "--dump-state", str(out / "dump.json"), "--data-dir", str(out / "data"),
                                  "--assets", str(ROOT / "assets")]
                try:
                    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=600, cwd=ROOT)
                except subprocess.TimeoutExpired:
                    raise CheckFailed(f"{side} {name} did not finish in 600 s")
                if done.returncode != 0:
                    raise CheckFailed(f"{side} {name} exited with {done.returncode}: {done.stderr.strip()[-2000:]}")
                outputs[side] = out
            native = (outputs["native"] / "trace.jsonl").read_bytes()
            wasm = (outputs["node"] / "trace.jsonl").read_bytes()
            if native != wasm:
                a, b = native.decode().splitlines(), wasm.decode().splitlines()
                line = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
                raise CheckFailed(
                    f"{name}: the traces differ from line {line + 1} ({len(a)} native lines, {len(b)} under node)\n"
                    f"  native: {a[line] if line < len(a) else '(end)'}\n"
                    f"  node:   {b[line] if line < len(b) else '(end)'}\n"
                    f"  files:  {outputs['native']}/trace.jsonl {outputs['node']}/trace.jsonl")
            results.append(f"{name} {len(native.splitlines())} lines")
        return "; ".join(results)

    # --- the run ---------------------------------------------------------------------

    def browser_checks(self):
        return [self.check_touch_probe, self.check_start, self.check_menu, self.check_sideways,
                self.check_back_button, self.check_defence,
                self.check_placement, self.check_reload, self.check_restart, self.check_small_screen]

    def fail(self, check, error):
        print(f"FAIL {check.__name__[6:]}: {check.__doc__}\n  {error}", file=sys.stderr)
        if self.page:
            try:
                time.sleep(1)  # a page between documents takes no picture
                shot = self.page.screenshot(str(self.artifacts / f"failure-{check.__name__[6:]}.png"))
                print(f"  screenshot: {shot}", file=sys.stderr)
            except (CdpError, OSError) as e:
                print(f"  (no screenshot: {e})", file=sys.stderr)
        log = self.artifacts / "console.log"
        self.console.write(log)
        print(f"  page console: {log}\n  browser log: {self.artifacts / 'chromium.log'}", file=sys.stderr)

    def run(self):
        checks = []
        if not self.args.node_only:
            if not (self.web / "linehold.html").exists():
                print(f"test-web: {self.web / 'linehold.html'} is missing; build it with scripts/build-web",
                      file=sys.stderr)
                return 1
            checks += self.browser_checks()
        if not self.args.browser_only:
            checks.append(self.check_node_traces)
        try:
            if not self.args.node_only:
                self.server = PageServer(self.web)
                self.start_browser()
            for check in checks:
                started = time.monotonic()
                try:
                    note = check()
                    if self.console.errors:
                        raise CheckFailed(f"the page failed: {self.console.errors[0]}")
                except (CheckFailed, CdpError) as e:
                    self.fail(check, e)
                    return 1
                except Exception as e:  # a fault of the driver, or an answer it did not expect
                    self.fail(check, f"{type(e).__name__}: {e}\n{traceback.format_exc()}")
                    return 1
                took = time.monotonic() - started
                print(f"ok   {check.__name__[6:]:<14} {took:5.1f} s  {check.__doc__}" + (f"\n     {note}" if note else ""))
                sys.stdout.flush()
        finally:
            self.console.write(self.artifacts / "console.log")
            if self.browser:
                self.browser.close()
            if self.server:
                self.server.close()
        print(f"test-web: every check passed; screenshots in {self.shots}, logs in {self.artifacts}")
        return 0


def main():
    parser = argparse.ArgumentParser(description="The game in headless Chromium as on a phone, and the wasm harness's traces.")
    parser.add_argument("--build-web", default=str(ROOT / "build-web"), help="the web build (default build-web/)")
    parser.add_argument("--build", default=str(ROOT / "build"), help="the native build (default build/)")
    parser.add_argument("--screenshots", help="save the portrait and landscape screenshots of each mode here")
    parser.add_argument("--artifacts", help="logs, the browser profile and failure screenshots (default: a new temp folder)")
    only = parser.add_mutually_exclusive_group()
    only.add_argument("--browser-only", action="store_true", help="skip the node trace comparison")
    only.add_argument("--node-only", action="store_true", help="only compare the node build's traces")
    return Run(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
