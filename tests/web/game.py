"""The game's page in the browser, driven as a phone: a mobile viewport, touch
emulation, and every tap and drag sent as touch events. What to tap is asked
of the game itself (linehold_query), never guessed in pixels."""

import base64
import json
import time

from cdp import CdpError

# Before any of the page's scripts: remembers when the first game frame was
# drawn (milliseconds since the navigation started). The game's main loop runs
# in requestAnimationFrame callbacks; after the callback in which the game's
# frame count first reads 1, that frame has been drawn.
FIRST_FRAME_HOOK = r"""
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.__linehold = {firstFrameMs: null};
  window.requestAnimationFrame = (callback) => raf((t) => {
    callback(t);
    if (window.__linehold.firstFrameMs !== null) return;
    try {
      const answer = JSON.parse(Module.ccall('linehold_query', 'string', ['string'], ['{"query":"scene"}']));
      if (answer.frame >= 1) window.__linehold.firstFrameMs = performance.now();
    } catch (e) {}
  });
})();
"""

# One question to the game: the request gets the canvas's own pixel ratio
# (drawable over CSS size), the answer the canvas's place in the page.
QUERY = r"""
(() => {
  if (window.__lineholdLeft || typeof Module === 'undefined' || typeof Module.ccall !== 'function' ||
      !Module.calledRun)
    return JSON.stringify({notReady: 'the page has not started the game'});
  const canvas = Module.canvas || document.querySelector('canvas');
  const box = canvas.getBoundingClientRect();
  const request = %s;
  if (box.width > 0) request.pixelRatio = canvas.width / box.width;
  const answer = JSON.parse(Module.ccall('linehold_query', 'string', ['string'], [JSON.stringify(request)]));
  answer.canvas = {left: box.left, top: box.top, width: box.width, height: box.height,
                   drawableWidth: canvas.width, drawableHeight: canvas.height};
  return JSON.stringify(answer);
})()
"""


# The stored settings as the browser keeps them: the game's settings folder is
# an IDBFS mount (/libsdl), written back to IndexedDB after each save, so this
# is what a reload or a new browser reads. Null until the first save arrives.
STORED_IN_BROWSER = r"""
(async () => {
  const request = (r) => new Promise((done, fail) => { r.onsuccess = () => done(r.result); r.onerror = () => fail(r.error); });
  const db = await request(indexedDB.open('/libsdl'));
  try {
    if (!db.objectStoreNames.contains('FILE_DATA')) return null;
    const store = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
    const key = (await request(store.getAllKeys())).find((k) => String(k).endsWith('/prefs.json'));
    if (key === undefined) return null;
    return new TextDecoder().decode((await request(store.get(key))).contents);
  } finally {
    db.close();
  }
})()
"""


# What the browser answers a command sent while the page changes documents (a
# navigation or a reload): worth asking again, not a failure.
NAVIGATING = ("navigated or closed", "Not attached to an active page", "Cannot find context",
              "Execution context was destroyed")


class CheckFailed(Exception):
    """A check saw something other than what it waited for."""


class Console:
    """The page's console, exceptions and browser log, in order; a JS exception
    or a "RuntimeError" anywhere is an error of the run."""

    def __init__(self):
        self.lines = []
        self.errors = []

    def __call__(self, method, params):
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self._add(f"console.{params.get('type')}: {text}")
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self._add(f"exception: {text}", error=True)
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self._add(f"log.{entry.get('level')}: {entry.get('text')} {entry.get('url', '')}".rstrip())

    def _add(self, line, error=False):
        self.lines.append(line)
        if error or "RuntimeError" in line:
            self.errors.append(line)

    def write(self, path):
        with open(path, "w") as f:
            f.write("\n".join(self.lines) + "\n")


class GamePage:
    def __init__(self, cdp, console, artifacts):
        self.cdp = cdp
        self.console = console
        self.artifacts = artifacts
        self.viewport = None
        self.last_answer = None  # the last (request, answer) of the game, for failure messages
        for domain in ("Page", "Runtime", "Log"):
            cdp.send(f"{domain}.enable")
        cdp.send("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_FRAME_HOOK})

    # --- the phone -----------------------------------------------------------------------

    def set_viewport(self, width, height, ratio):
        """A phone screen of width x height CSS pixels at a device pixel ratio."""
        portrait = height >= width
        self.cdp.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary" if portrait else "landscapePrimary",
                                  "angle": 0 if portrait else 90}})
        self.cdp.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.viewport = (width, height, ratio)

    def open(self, url, timeout=90):
        self._leave()
        self.cdp.send("Page.navigate", {"url": url})
        return self.wait_ready(timeout)

    def reload(self, timeout=90):
        self._leave()
        self.cdp.send("Page.reload", {"ignoreCache": True})
        return self.wait_ready(timeout)

    def _leave(self):
        """Marks the document being left, so its game is not taken for the next one's."""
        self.evaluate("window.__lineholdLeft = true")

    def wait_ready(self, timeout):
        return self.wait("the game to start and draw its first frame",
                         lambda: (a := self.query({"query": "scene"})).get("frame", 0) >= 1 and a, timeout)

    def first_frame_ms(self):
        return self.evaluate("window.__linehold && window.__linehold.firstFrameMs")

    # --- questions ----------------------------------------------------------------------

    def evaluate(self, expression):
        result = self.cdp.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise CheckFailed("the page could not run a query: " +
                              (details.get("exception", {}).get("description") or details.get("text", "")))
        return result.get("result", {}).get("value")

    def stored_in_browser(self):
        """The stored settings as IndexedDB holds them, or {} before the first save."""
        result = self.cdp.send("Runtime.evaluate", {"expression": STORED_IN_BROWSER, "awaitPromise": True,
                                                     "returnByValue": True})
        if "exceptionDetails" in result:
            raise CheckFailed("the browser's storage could not be read: " + str(result["exceptionDetails"]))
        text = result.get("result", {}).get("value")
        stored = json.loads(text) if text else {}
        self.last_answer = ("the stored settings in IndexedDB", stored)
        return stored

    def query(self, request):
        answer = json.loads(self.evaluate(QUERY % json.dumps(request)))
        self.last_answer = (request, answer)
        return answer

    def scene(self):
        return self.query({"query": "scene"}).get("scene")

    def obj(self, path, component=None):
        request = {"query": "object", "path": path}
        if component:
            request["component"] = component
        return self.query(request)

    def state(self, path, component):
        """The runtime state of a component, or None when its object is not there."""
        answer = self.obj(path, component)
        return (answer.get("component") or {}).get("state") if answer.get("found") else None

    def prefs(self):
        return self.query({"query": "prefs"}).get("prefs", {})

    def wait(self, what, predicate, timeout, interval=0.1):
        """Polls predicate until it gives something true and returns that; a
        timeout fails the check with the last thing seen."""
        deadline = time.monotonic() + timeout
        last = None
        self.last_answer = None
        while True:
            try:
                value = predicate()
            except CdpError as e:
                if not any(m in str(e) for m in NAVIGATING):
                    raise
                value, last = None, f"the page was between documents ({e})"
            except (KeyError, TypeError, IndexError, ValueError) as e:
                value, last = None, f"an answer without what was looked for ({e!r})"
            if value:
                return value
            if self.console.errors:
                raise CheckFailed(f"while waiting for {what}: the page failed: {self.console.errors[0]}")
            if time.monotonic() >= deadline:
                seen = last or (f"{self.last_answer[0]} -> {self.last_answer[1]}" if self.last_answer else "nothing")
                raise CheckFailed(f"waited {timeout:.0f} s for {what} in vain; last seen: {seen}")
            self.cdp.pump(interval)

    def wait_frames(self, count, timeout=30):
        start = self.query({"query": "scene"})["frame"]
        self.wait(f"{count} more game frames", lambda: self.query({"query": "scene"})["frame"] >= start + count, timeout)

    def wait_scene(self, name, timeout=60):
        return self.wait(f'the scene "{name}"', lambda: self.scene() == name, timeout)

    def wait_screen(self, timeout=30):
        """Until the drawable follows the viewport: CSS size x pixel ratio."""
        width, height, ratio = self.viewport

        def follows():
            a = self.query({"query": "scene"})
            w, h = a["screen"]["width"], a["screen"]["height"]
            return abs(w - round(width * ratio)) <= 1 and abs(h - round(height * ratio)) <= 1 and a
        return self.wait(f"a drawable of {width * ratio:g}x{height * ratio:g} pixels", follows, timeout)

    def wait_reachable(self, path, timeout=30):
        """Until a tap on the object would land on it: active, interactable (when it is
        a widget) and with nothing drawn over its centre."""
        def reachable():
            a = self.obj(path)
            return a.get("found") and a.get("interactable") is not False and a.get("reachable") and a
        return self.wait(f'"{path}" on screen and reachable by a tap', reachable, timeout)

    # --- touches --------------------------------------------------------------------------

    def touch(self, kind, points):
        """One touch event ("touchStart", "touchMove", "touchEnd") of the first finger at page points."""
        self.cdp.send("Input.dispatchTouchEvent", {
            "type": kind,
            "touchPoints": [{"x": x, "y": y, "id": 0, "radiusX": 4, "radiusY": 4, "force": 1} for x, y in points]})

    def tap_at(self, x, y):
        """A finger down and up at a page point, a frame or two apart as a real tap."""
        self.touch("touchStart", [(x, y)])
        self.wait_frames(2)
        self.touch("touchEnd", [])
        self.wait_frames(2)

    def tap(self, path, timeout=30):
        a = self.wait_reachable(path, timeout)
        x, y = a["center"]
        self.tap_at(a["canvas"]["left"] + x, a["canvas"]["top"] + y)

    def drag(self, start, end, steps=4):
        """A finger drawn in a straight line between page points, one step a game frame."""
        (x0, y0), (x1, y1) = start, end
        self.touch("touchStart", [start])
        self.wait_frames(1)
        for i in range(1, steps + 1):
            self.touch("touchMove", [(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)])
            self.wait_frames(1)
        self.touch("touchEnd", [])
        self.wait_frames(2)

    def show_grid_cell(self, cells, index, columns=8, timeout=30):
        """Pans the grid view under `cells` (a GridWindow over rows of `columns`) until cell
        `index` is in its window, as a thumb drags across the cells; a grid that fits the
        screen needs no drag."""
        column, row = index % columns, index // columns
        deadline = time.monotonic() + timeout
        while True:
            window = self.state(cells, "GridWindow")
            if window is None or window["shownColumns"] == 0:
                return  # no window over the cells (a desktop layout): every cell is shown
            first_col, first_row = window["firstColumn"], window["firstRow"]
            shown_cols, shown_rows = window["shownColumns"], window["shownRows"]
            dx = (column - (first_col + shown_cols - 1)) if column >= first_col + shown_cols else min(0, column - first_col)
            dy = (row - (first_row + shown_rows - 1)) if row >= first_row + shown_rows else min(0, row - first_row)
            if dx == 0 and dy == 0:
                return
            if time.monotonic() > deadline:
                raise CheckFailed(f"the grid view did not pan to cell {index}: {window}")
            # The pitch from the shown block's corner cell to its neighbours.
            corner = first_row * columns + first_col
            a = self.obj(f"{cells}/{corner}")
            right = self.obj(f"{cells}/{corner + 1}") if shown_cols > 1 else None
            below = self.obj(f"{cells}/{corner + columns}") if shown_rows > 1 else None
            pitch_x = right["center"][0] - a["center"][0] if right else a["rect"]["width"]
            pitch_y = below["center"][1] - a["center"][1] if below else a["rect"]["height"]
            # Dragging the cells left brings later columns in; a little over the whole
            # cells, as a thumb overshoots.
            move_x = -(dx + 0.3 * (dx > 0) - 0.3 * (dx < 0)) * pitch_x
            move_y = -(dy + 0.3 * (dy > 0) - 0.3 * (dy < 0)) * pitch_y
            start = (a["canvas"]["left"] + a["center"][0], a["canvas"]["top"] + a["center"][1])
            if dx > 0 or dy > 0:  # start from the far side of the block, so the finger stays on the cells
                count = sum(1 for c in self.obj(cells)["children"] if c.isdigit())  # the window counts the arrow too
                far_row = min(first_row + shown_rows - 1, (count - 1) // columns)
                far = self.obj(f"{cells}/{far_row * columns + first_col + shown_cols - 1}")
                start = (far["canvas"]["left"] + far["center"][0] if dx > 0 else start[0],
                         far["canvas"]["top"] + far["center"][1] if dy > 0 else start[1])
            self.drag(start, (start[0] + move_x, start[1] + move_y))

    def page_point(self, world):
        """The page point of a ground point, checked to be on screen and clear of the UI."""
        a = self.query({"query": "point", "world": world})
        if not a.get("point") or not a.get("onScreen"):
            raise CheckFailed(f"the ground point {world} is not on the screen: {a}")
        if a.get("underUi"):
            raise CheckFailed(f"the ground point {world} lies under \"{a['underUi']}\"")
        return a["canvas"]["left"] + a["point"][0], a["canvas"]["top"] + a["point"][1]

    def stroke(self, world_points):
        """A finger drawn over ground points, one point a game frame."""
        points = [self.page_point(p) for p in world_points]
        self.touch("touchStart", points[:1])
        self.wait_frames(1)
        for point in points[1:]:
            self.touch("touchMove", [point])
            self.wait_frames(1)
        self.touch("touchEnd", [])
        self.wait_frames(2)

    # --- pictures ----------------------------------------------------------------------

    def screenshot(self, path):
        """The page at twice its CSS size at most (780 x 1688 for the portrait
        phone at DPR 3): sharp enough to read, far fewer bytes than the device's pixels."""
        params = {"format": "png"}
        if self.viewport:
            width, height, ratio = self.viewport
            params["clip"] = {"x": 0, "y": 0, "width": width, "height": height, "scale": min(1.0, 2 / ratio)}
        data = self.cdp.send("Page.captureScreenshot", params, timeout=60)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path
