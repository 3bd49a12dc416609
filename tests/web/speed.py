#!/usr/bin/python3
"""Frame times of one scripted run of the game in headless Chromium, for
scripts/web-speed (not part of the test suite: slow, and as noisy as the
machine).

    speed.py --page DIR --run NAME --size WxH --stats OUT.csv [--artifacts DIR]

Serves DIR (where scripts/web-speed wrote linehold-speed.html, outside the
served build folder), opens the measuring page at W x H CSS pixels with a
device pixel ratio of 1 (a desktop viewport: no touch), names one of the runs
packed in the page in its address (the page's list holds each run's whole
command line; the address chooses no flag and no file), waits for the run to
end (its --frames), and copies the game's --frame-stats file out of the page
to OUT.csv.

    speed.py --summary FIRST LAST FILE.csv
prints the mean, p95 and p99 of each column over frames FIRST..LAST.
"""
import argparse
import json
import math
import sys
import time
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from browser import Browser, PageServer  # noqa: E402
from game import Console, GamePage  # noqa: E402

STATS_IN_PAGE = "/speed-data/stats.csv"
NOT_RUNNING = ("typeof Module !== 'undefined' && Module.calledRun && document.body.dataset.state === 'running' && "
               "/no game is running/.test(Module.ccall('linehold_query', 'string', ['string'], ['{\"query\":\"scene\"}']))")


def percentile(values, fraction):
    """The nearest-rank percentile: the smallest value with at least fraction of them at or below it."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def summary(path, first, last):
    """{column: (mean, p95, p99)} over frames first..last of a --frame-stats file,
    and work_ms: step + draw + swap."""
    lines = Path(path).read_text().splitlines()
    columns = lines[0].split(",")
    rows = [dict(zip(columns, map(float, line.split(",")))) for line in lines[1:]]
    rows = [r for r in rows if first <= r["frame"] <= last]
    # The frame's own work, without the desktop's pacing sleep (inside frame_ms there).
    columns.append("work_ms")
    for r in rows:
        r["work_ms"] = r["step_ms"] + r["draw_ms"] + r["swap_ms"]
    if len(rows) != last - first + 1:
        raise SystemExit(f"speed: {path} has {len(rows)} of frames {first}..{last}")
    out = {}
    for c in columns[1:]:
        values = [r[c] for r in rows]
        out[c] = (sum(values) / len(values), percentile(values, 0.95), percentile(values, 0.99))
    return out


def run_page(page_dir, size, stats, artifacts, run):
    width, height = size
    artifacts.mkdir(parents=True, exist_ok=True)
    console = Console()
    server = PageServer(page_dir)
    browser = Browser(str(artifacts / "profile"), str(artifacts / "chromium.log"))
    try:
        browser.start()
        page = GamePage(browser.page([console]), console, artifacts)
        page.cdp.send("Emulation.setDeviceMetricsOverride",
                      {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        # The page's runs are packed in it (scripts/web-speed); the address only names one.
        query = urllib.parse.urlencode([("run", run)])
        page.cdp.send("Page.navigate", {"url": server.url("linehold-speed.html?" + query)})
        started = time.monotonic()
        state = None
        drawable = None
        while time.monotonic() - started < 1800:
            page.cdp.pump(1.0)
            state = page.evaluate("document.body && document.body.dataset.state")
            if state in ("ended", "error", "no-webgl2") or console.errors:
                break
            # main returned without starting its loop: the command line or the start failed.
            if state == "running" and not drawable:
                drawable = page.evaluate("Module.canvas && Module.canvas.width ? "
                                         "Module.canvas.width + 'x' + Module.canvas.height : null")
            if page.evaluate(NOT_RUNNING):
                state = "not started"
                break
        if state != "ended":
            console.write(artifacts / "console.log")
            raise SystemExit(f"speed: the page did not end its run (state {state!r}); "
                             f"see {artifacts / 'console.log'} and {artifacts / 'chromium.log'}")
        text = page.evaluate(f"FS.readFile({json.dumps(STATS_IN_PAGE)}, {{encoding: 'utf8'}})")
        Path(stats).write_text(text)
        console.write(artifacts / "console.log")
        print(f"speed: {stats}: {text.count(chr(10)) - 1} frames, drawable {drawable}, "
              f"{time.monotonic() - started:.0f} s")
    except SystemExit:
        sys.stderr.write("\n".join(console.lines[-20:]) + "\n")
        raise
    finally:
        browser.close()
        server.close()


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--summary":
        print(json.dumps(summary(sys.argv[4], int(sys.argv[2]), int(sys.argv[3]))))
        return 0
    parser = argparse.ArgumentParser(description="Frame times of one scripted run in headless Chromium.")
    parser.add_argument("--page", required=True, help="the folder holding linehold-speed.html")
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--stats", required=True)
    parser.add_argument("--artifacts", default=None)
    parser.add_argument("--run", required=True, help="one of the runs packed in the page")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    artifacts = Path(args.artifacts or (Path(args.stats).parent / "browser"))
    run_page(args.page, (width, height), args.stats, artifacts, args.run)
    return 0


if __name__ == "__main__":
    sys.exit(main())
