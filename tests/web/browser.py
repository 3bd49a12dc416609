"""The page's web server and the headless browser the tests drive."""

import functools
import http.server
import json
import os
import shutil
import subprocess
import threading
import time
import urllib.request

from cdp import Cdp, CdpError


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves one folder with the types a browser insists on (wasm streaming
    compiles only application/wasm) and no caching, so a rebuilt page is the
    one that loads."""

    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        pass


class PageServer:
    """build-web served on 127.0.0.1 at a free port, from a thread of this process."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=str(folder))
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Debian's Chromium, headless, with software GL and a profile folder of
    its own: what the page stores (IndexedDB) stays there when the browser is
    closed and started again on the same folder."""

    def __init__(self, profile, log_path, start_timeout=30.0):
        self.profile = profile
        self.log_path = log_path
        self.start_timeout = start_timeout
        self.process = None
        self.port = None

    def start(self):
        binary = shutil.which("chromium")
        if not binary:
            raise CdpError("chromium is not installed (scripts/install-web-deps installs it)")
        os.makedirs(self.profile, exist_ok=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self._log = open(self.log_path, "a")
        self.process = subprocess.Popen(
            [binary, "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--remote-debugging-port=0", "--remote-allow-origins=*", f"--user-data-dir={self.profile}",
             "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--autoplay-policy=no-user-gesture-required", "about:blank"],
            stdout=self._log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + self.start_timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise CdpError(f"chromium exited with status {self.process.returncode} at start; see {self.log_path}")
            try:
                with open(port_file) as f:
                    self.port = int(f.readline())
                break
            except (OSError, ValueError):
                time.sleep(0.1)
        else:
            raise CdpError(f"chromium opened no DevTools port in {self.start_timeout:.0f} s; see {self.log_path}")

    def _json(self, path):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}{path}", timeout=10) as r:
            return json.load(r)

    def page(self, listeners):
        """A DevTools connection to the browser's first page."""
        deadline = time.monotonic() + self.start_timeout
        while time.monotonic() < deadline:
            pages = [t for t in self._json("/json/list") if t.get("type") == "page"]
            if pages:
                return Cdp(pages[0]["webSocketDebuggerUrl"], listeners)
            time.sleep(0.1)
        raise CdpError("the browser shows no page")

    def close(self):
        """Closes the browser as a user would, so it writes its storage to the
        profile; kills it only if it does not go."""
        if not self.process:
            return
        if self.process.poll() is None:
            try:
                browser = Cdp(self._json("/json/version")["webSocketDebuggerUrl"], timeout=10)
                try:
                    browser.send("Browser.close")
                except CdpError:
                    pass  # the connection may close before the answer
                browser.close()
            except (OSError, CdpError, ValueError, KeyError):
                pass
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        self._log.close()
        self.process = None
