"""Headless Chromium driven through the DevTools protocol, for the page's
tests: a static server on 127.0.0.1, a browser with a fresh profile, keys
and pointer events sent in, the page's state read back."""
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # python3-websocket, seen by Debian's own interpreter

WAIT_LIMIT_S = 30  # a bound on every wait for a state: a failure, never a measure


class Failure(Exception):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()


class Server:
    """The build folder served on a free port of 127.0.0.1."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = socketserver.ThreadingTCPServer(('127.0.0.1', 0), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.url = 'http://127.0.0.1:%d/' % self.port
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def poll_until(what, check, limit=WAIT_LIMIT_S):
    """Calls check until it gives a true value, which it returns."""
    end = time.monotonic() + limit
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure('waited in vain for ' + what)
        time.sleep(0.02)


class Browser:
    """Chromium with a profile of its own and one page, on the DevTools port
    it chose itself."""

    def __init__(self, audio=False, profile=None, downloads=None):
        self.profile = profile or tempfile.mkdtemp(prefix='vurn-chromium-')
        self.own_profile = profile is None
        args = [shutil.which('chromium') or '/usr/bin/chromium',
                '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--user-data-dir=' + self.profile,
                '--remote-debugging-port=0', '--window-size=1024,768']
        if os.geteuid() == 0:
            args.append('--no-sandbox')
        if audio:
            args.append('--autoplay-policy=no-user-gesture-required')
        args.append('about:blank')
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        if os.path.exists(port_file):  # left by the profile's last browser
            os.unlink(port_file)
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def port():
            if self.process.poll() is not None:
                raise Failure('chromium ended at start with %d' % self.process.returncode)
            try:
                with open(port_file) as f:
                    lines = f.read().split('\n')
                return int(lines[0]) if len(lines) >= 2 and lines[1] else None
            except (OSError, ValueError):
                return None
        self.port = poll_until('DevToolsActivePort', port)

        def page_socket():
            with urllib.request.urlopen('http://127.0.0.1:%d/json/list' % self.port) as r:
                for target in json.load(r):
                    if target.get('type') == 'page':
                        return target['webSocketDebuggerUrl']
            return None
        url = poll_until('the page target', page_socket)
        self.ws = websocket.create_connection(url, suppress_origin=True, timeout=WAIT_LIMIT_S)
        self.next_id = 0
        self.events = []
        self.send('Page.enable')
        self.send('Runtime.enable')
        if downloads:
            self.send('Browser.setDownloadBehavior', behavior='allow', downloadPath=downloads,
                      eventsEnabled=True)

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({'id': ident, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == ident:
                if 'error' in message:
                    raise Failure('%s: %s' % (method, message['error']))
                return message.get('result', {})
            self.events.append(message)

    def evaluate(self, expression):
        result = self.send('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=True)
        if 'exceptionDetails' in result:
            raise Failure('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def wait_for(self, expression, what=None):
        return poll_until(what or expression, lambda: self.evaluate(expression))

    def navigate(self, url):
        self.send('Page.navigate', url=url)
        self.wait_for('document.readyState === "complete" && !!window.vurnTest',
                      'the page to load')

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    # ---- Input ----

    def key(self, key, code, modifiers=0, keypad=False, text=None):
        """One key press and release; modifiers as the protocol counts them
        (Alt 1, Ctrl 2, Meta 4, Shift 8)."""
        down = {'type': 'rawKeyDown', 'key': key, 'code': code, 'modifiers': modifiers}
        if keypad:
            down['isKeypad'] = True
            down['location'] = 3
        self.send('Input.dispatchKeyEvent', **down)
        up = dict(down, type='keyUp')
        self.send('Input.dispatchKeyEvent', **up)

    def mouse(self, kind, x, y, button='left', buttons=1, modifiers=0, clicks=1):
        self.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, button=button,
                  buttons=buttons, clickCount=clicks, modifiers=modifiers)

    def canvas_rect(self):
        return self.evaluate('(() => { const r = document.getElementById("screen")'
                             '.getBoundingClientRect(); return [r.left, r.top, r.width,'
                             ' r.height]; })()')

    def frame_point(self, x, y):
        """The viewport position of the middle of frame pixel (x, y)."""
        left, top, width, height = self.canvas_rect()
        return left + (x + 0.5) * width / 640, top + (y + 0.5) * height / 480

    def screen(self):
        return base64.b64decode(self.evaluate('vurnTest.screen()'))

    def start(self):
        """Clicks the cover, which starts the editor with its sound."""
        self.wait_for('typeof VurnModule === "function"', 'the module script')
        x, y = self.evaluate('(() => { const r = document.getElementById("start")'
                             '.getBoundingClientRect(); return [r.left + r.width / 2,'
                             ' r.top + r.height / 2]; })()')
        self.mouse('mousePressed', x, y)
        self.mouse('mouseReleased', x, y, buttons=0)
        self.wait_for('vurnTest.running', 'the editor to start')
