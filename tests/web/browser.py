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
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json'}
    types = {}        # file name -> the type to send it as, with nosniff
    requested = None  # the paths asked for, in order

    def log_message(self, *args):
        pass

    def guess_type(self, path):
        name = os.path.basename(path)
        return self.types.get(name) or super().guess_type(path)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        if os.path.basename(self.path.split('?')[0]) in self.types:
            self.send_header('X-Content-Type-Options', 'nosniff')
        if self.requested is not None:
            self.requested.append(self.path.split('?')[0])
        super().end_headers()


class Server:
    """The build folder served on a free port of 127.0.0.1; `types` sends
    the files it names as other types, with nosniff."""

    def __init__(self, folder, types=None):
        self.requested = []
        handler = functools.partial(type('Handler', (QuietHandler,),
                                         {'types': types or {}, 'requested': self.requested}),
                                    directory=folder)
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


class Tab:
    """One page target of the browser, through its own socket."""

    def connect(self, url):
        self.ws = websocket.create_connection(url, suppress_origin=True, timeout=WAIT_LIMIT_S)
        self.next_id = 0
        self.events = []
        self.send('Page.enable')
        self.send('Runtime.enable')

    def close_tab(self):
        try:
            self.ws.close()
        except Exception:
            pass

    def wait_event(self, method, limit=WAIT_LIMIT_S):
        """The parameters of the first event `method` that came (or comes)."""
        end = time.monotonic() + limit
        while True:
            for i, e in enumerate(self.events):
                if e.get('method') == method:
                    return self.events.pop(i).get('params', {})
            left = end - time.monotonic()
            if left <= 0:
                raise Failure('waited in vain for ' + method)
            self.ws.settimeout(left)
            try:
                self.events.append(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
            finally:
                self.ws.settimeout(WAIT_LIMIT_S)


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


class Browser(Tab):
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
        self.connect(url)
        if downloads:
            self.send('Browser.setDownloadBehavior', behavior='allow', downloadPath=downloads,
                      eventsEnabled=True)

    def new_tab(self, url):
        """A second page of this browser, on `url`."""
        request = urllib.request.Request('http://127.0.0.1:%d/json/new?%s' % (self.port, url),
                                         method='PUT')
        with urllib.request.urlopen(request) as r:
            target = json.load(r)
        tab = Tab()
        tab.port = self.port
        tab.target = target['id']
        tab.connect(target['webSocketDebuggerUrl'])
        tab.wait_for('document.readyState === "complete" && !!window.vurnTest', 'the tab to load')
        return tab

    def close(self):
        """Ends the browser as its own Quit does, which writes out what the
        profile keeps (localStorage among it)."""
        try:
            self.ws.send(json.dumps({'id': 0, 'method': 'Browser.close', 'params': {}}))
            self.process.wait(10)
        except Exception:
            pass
        try:
            self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
