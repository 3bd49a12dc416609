"""A small client of Chromium's DevTools protocol over one WebSocket.

Commands are sent one at a time and answered in order; the events that arrive
meanwhile go to the listeners given to the constructor, in arrival order.
Every wait has a deadline, so a browser that stops answering fails the run
instead of hanging it.
"""

import json
import socket
import time

import websocket


class CdpError(Exception):
    """The browser refused a command, or stopped answering."""


class Cdp:
    def __init__(self, url, listeners=(), timeout=30.0):
        self.url = url
        self.timeout = timeout
        self.listeners = list(listeners)
        self._next_id = 1
        # The browser checks the Origin of DevTools connections; a client
        # outside any page sends none.
        self._ws = websocket.create_connection(url, timeout=timeout, suppress_origin=True)

    def close(self):
        try:
            self._ws.close()
        except (OSError, websocket.WebSocketException):
            pass

    def send(self, method, params=None, timeout=None):
        """Sends one command and returns its result; raises CdpError on an error answer."""
        message_id = self._next_id
        self._next_id += 1
        self._ws.send(json.dumps({"id": message_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            message = self._receive(deadline, method)
            if message.get("id") == message_id:
                if "error" in message:
                    raise CdpError(f"{method}: {message['error'].get('message')} {message['error'].get('data', '')}")
                return message.get("result", {})
            self._dispatch(message)

    def pump(self, seconds):
        """Hands the events of the next `seconds` to the listeners."""
        deadline = time.monotonic() + seconds
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return
            self._ws.settimeout(remaining)
            try:
                raw = self._ws.recv()
            except (websocket.WebSocketTimeoutException, socket.timeout):
                return
            except (OSError, websocket.WebSocketException) as e:
                raise CdpError(f"the DevTools connection broke: {e}") from e
            self._dispatch(json.loads(raw))

    def _receive(self, deadline, method):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise CdpError(f"{method}: no answer from the browser in {self.timeout:.0f} s")
        self._ws.settimeout(remaining)
        try:
            return json.loads(self._ws.recv())
        except (websocket.WebSocketTimeoutException, socket.timeout) as e:
            raise CdpError(f"{method}: no answer from the browser in time") from e
        except (OSError, websocket.WebSocketException) as e:
            raise CdpError(f"{method}: the DevTools connection broke: {e}") from e

    def _dispatch(self, message):
        if "method" not in message:
            return
        for listener in self.listeners:
            listener(message["method"], message.get("params", {}))
