#!/usr/bin/python3
"""The page in headless Chromium against the headless twin: pictures after
keys and pointer strokes, the banner's tones, files kept in the browser's
storage, rescue copies, the ends and their exit codes, and files that come
and go through the files panel.

    web_tests.py --list
    web_tests.py --page BUILD-WEB --twin VURN_WEB_TWIN --source SOURCE NAME
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, Server, poll_until  # noqa: E402
from page_figures import (README_SIZE_SLACK_KB, fetched_names, first_visit_kb,  # noqa: E402
                          readme_figures)

ARGS = None
TESTS = {}

# The protocol's modifier bits.
ALT, CTRL, SHIFT = 1, 2, 8


def test(function):
    TESTS[function.__name__] = function
    return function


# ---- Keys: what the browser is sent, and the PC codes the twin gets ----

class Key:
    def __init__(self, key, code, codes, modifiers=0, keypad=False):
        self.key, self.code, self.codes = key, code, codes
        self.modifiers, self.keypad = modifiers, keypad


def char_key(c):
    """A character typed on a US layout."""
    if c.isalpha():
        return Key(c, 'Key' + c.upper(), [ord(c)], SHIFT if c.isupper() else 0)
    if c.isdigit():
        return Key(c, 'Digit' + c, [ord(c)])
    named = {'.': 'Period', '-': 'Minus', ' ': 'Space', '/': 'Slash', '$': 'Digit4'}
    return Key(c, named[c], [ord(c)], SHIFT if c == '$' else 0)


def typed(text):
    return [char_key(c) for c in text]


ENTER = Key('Enter', 'Enter', [13])
UP = Key('ArrowUp', 'ArrowUp', [0, 72])
DOWN = Key('ArrowDown', 'ArrowDown', [0, 80])
LEFT = Key('ArrowLeft', 'ArrowLeft', [0, 75])
RIGHT = Key('ArrowRight', 'ArrowRight', [0, 77])
SPACE = Key(' ', 'Space', [32])
CTRL_Z = Key('z', 'KeyZ', [26], CTRL)
CTRL_Y = Key('y', 'KeyY', [25], CTRL)


def codes_of(keys):
    out = []
    for k in keys:
        out += k.codes
    return out


# ---- The twin ----

def sample_map():
    with open(os.path.join(ARGS.source, 'examples', 'map.txt'), 'rb') as f:
        return f.read()


class TwinRun:
    def __init__(self, folder, frame, lines):
        self.folder, self.frame = folder, frame
        self.exit_code = None
        self.title = ''
        self.tones = []
        self.stdout = []  # lines
        self.stderr = []
        for line in lines:
            word, _, rest = line.partition(' ')
            if word == 'exit':
                self.exit_code = int(rest)
            elif word == 'title':
                self.title = rest
            elif word == 'tone':
                self.tones.append([int(v) for v in rest.split()])
            elif word == 'stdout':
                self.stdout.append(rest)
            elif word == 'stderr':
                self.stderr.append(rest)

    def file(self, name):
        with open(os.path.join(self.folder, name), 'rb') as f:
            return f.read()


def twin(entries, files=None, pack=False):
    """The twin run in a fresh folder holding `files` (the sample as map.txt
    by default) on script entries (codes, 'break', pointer tuples); with
    `pack`, started on the folder's pack view."""
    folder = tempfile.mkdtemp(prefix='vurn-twin-')
    CLEANUP.append(folder)
    for name, data in (files if files is not None else {'map.txt': sample_map()}).items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    args = [ARGS.twin, 'frame.raw'] + (['--pack'] if pack else [])
    for e in entries:
        args.append('pointer:' + ':'.join(map(str, e)) if isinstance(e, tuple) else str(e))
    # A state folder of its own, so that no other run's recovery copies reach it.
    state = tempfile.mkdtemp(prefix='vurn-twin-state-')
    CLEANUP.append(state)
    env = dict(os.environ, XDG_STATE_HOME=state, XDG_DATA_HOME=state)  # its trash there too
    result = subprocess.run(args, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, check=True)
    with open(os.path.join(folder, 'frame.raw'), 'rb') as f:
        frame = f.read()
    return TwinRun(folder, frame, result.stdout.decode('latin-1').splitlines())


# ---- The page ----

class Page:
    """A fresh browser (profile of its own unless given) on the served page."""

    def __init__(self, audio=False, profile=None, downloads=None, url=None):
        self.browser = Browser(audio=audio, profile=profile, downloads=downloads)
        CLOSERS.append(self.browser.close)
        self.browser.navigate(url or SERVER.url)

    def start(self):
        self.browser.start()

    def press(self, k):
        self.browser.key(k.key, k.code, k.modifiers, k.keypad)

    def press_all(self, keys):
        for k in keys:
            self.press(k)

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def wait_for(self, expression, what=None):
        return self.browser.wait_for(expression, what)

    def wait_for_picture(self, expected, what):
        """Polls the canvas until it shows `expected`; on a failure says where
        the last picture differed."""
        last = [None]

        def same():
            last[0] = self.browser.screen()
            return last[0] == expected
        try:
            poll_until(what, same)
        except Failure:
            got = last[0]
            diff = [i for i in range(min(len(got), len(expected))) if got[i] != expected[i]]
            where = ', '.join('(%d,%d) %d/%d' % (i % 640, i // 640, got[i], expected[i])
                              for i in diff[:5])
            raise Failure('%s: %d pixels differ, first at %s' % (what, len(diff), where))

    def wait_for_end(self):
        self.wait_for('vurnTest.exitCode !== null', 'the end of the program')
        return self.evaluate('vurnTest.exitCode'), self.evaluate('vurnTest.endMessage')

    def banner_done(self):
        self.wait_for('vurnTest.tones.length >= 37', "the banner's last character")


def check(condition, message):
    if not condition:
        raise Failure(message)


def expect_equal(got, expected, what):
    if got != expected:
        raise Failure('%s: got %r, expected %r' % (what, got, expected))


# ---- The tests ----

@test
def PictureAfterEnterIsTheTwins():
    page = Page()
    page.start()
    page.banner_done()
    page.press(ENTER)
    run = twin([13])
    page.wait_for_picture(run.frame, 'the map after Enter')
    expect_equal(page.evaluate('document.title'), run.title, 'the title')


# Sequences after Enter; the picture after each of their keys is the twin's.
KEY_SEQUENCES = {
    'arrows and brushes': [RIGHT, RIGHT, DOWN, char_key('2'), SPACE, LEFT, UP, UP,
                           char_key('5'), SPACE],
    'continuous painting': [char_key('3'), char_key('z'), RIGHT, RIGHT, DOWN,
                            char_key('x'), LEFT],
    'letters move like arrows, Caps Lock matters': [Key('H', 'KeyH', [ord('H')]),
                                                    Key('K', 'KeyK', [ord('K')]),
                                                    Key('P', 'KeyP', [ord('P')]),
                                                    Key('Z', 'KeyZ', [ord('Z')]),
                                                    Key('M', 'KeyM', [ord('M')])],
    'keypad with and without Num Lock': [Key('ArrowUp', 'Numpad8', [0, 72], keypad=True),
                                         Key('ArrowRight', 'Numpad6', [0, 77], keypad=True),
                                         Key('4', 'Numpad4', [ord('4')], keypad=True),
                                         Key('Enter', 'NumpadEnter', [13], keypad=True),
                                         SPACE],
    'undo and redo with Ctrl and Alt': [char_key('2'), SPACE, RIGHT, SPACE, CTRL_Z,
                                        Key('[', 'BracketLeft', [0, 26], ALT), CTRL_Y,
                                        Key('p', 'KeyP', [0, 25], ALT)],
    'Alt-D paints, Ctrl-Left saves': [char_key('6'), Key('d', 'KeyD', [0, 32], ALT), LEFT,
                                      Key('ArrowLeft', 'ArrowLeft', [0, 115], CTRL)],
    'fullscreen keys never reach the program': [Key('F11', 'F11', []),
                                                Key('Enter', 'Enter', [], ALT), RIGHT,
                                                Key('F11', 'F11', [], SHIFT)],
    'Escape and Tab do nothing on the map': [Key('Escape', 'Escape', [27]),
                                             Key('Tab', 'Tab', [9]), DOWN],
    'End opens': [Key('End', 'End', [0, 79])] + typed('nosuch'),
    # The page's own keys for the tools whose Ctrl keys the browser takes:
    # a corner, a copy (Alt+Backspace), half a turn (Alt+T), the mirror
    # (Alt+I) and the stamp placed.
    "the page's own tool keys": [Key('k', 'KeyK', [11], CTRL), RIGHT, RIGHT, DOWN,
                                 Key('Backspace', 'Backspace', [0, 14], ALT),
                                 Key('t', 'KeyT', [0, 20], ALT), Key('i', 'KeyI', [0, 23], ALT),
                                 RIGHT, RIGHT, RIGHT, Key('v', 'KeyV', [22], CTRL)],
    'save dialog lines': [char_key('s')] + typed('12') + [Key('Backspace', 'Backspace', [8]),
                                                        char_key('5'), ENTER] + typed('3'),
}


@test
def PicturesAfterEachKeyAreTheTwins():
    # Each sequence in a browser of its own, from the program's start.
    done = []
    for name, keys in KEY_SEQUENCES.items():
        page = Page()
        page.start()
        page.banner_done()
        page.press(ENTER)
        for i, k in enumerate(keys):
            page.press(k)
            run = twin([13] + codes_of(keys[:i + 1]))
            page.wait_for_picture(run.frame, '%s, after key %d (%s)' % (name, i + 1, k.key))
            expect_equal(page.evaluate('document.title'), run.title, name + ': the title')
        done.append(name)
        page.browser.close()
    expect_equal(done, list(KEY_SEQUENCES), 'the sequences run')


# Viewport sizes (CSS pixels, beside the files panel) and device pixel
# ratios, with the whole scale the picture must take.
SCALE_CASES = [
    (1024, 768, 1, 1),
    (1600, 1100, 1, 2),
    (1024, 768, 2, 2),
    (1100, 800, 1.5, 1),
    (1600, 1100, 2, 4),
    (700, 400, 1, 1),   # smaller than the picture: never below 1
]


@test
def PictureIsScaledByWholeNumbersAndCentred():
    page = Page()
    b = page.browser
    for width, height, ratio, scale in SCALE_CASES:
        b.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
               deviceScaleFactor=ratio, mobile=False)
        what = '%dx%d at %s' % (width, height, ratio)
        expected = [640 * scale / ratio, 480 * scale / ratio]

        def size():
            left, top, w, h = b.canvas_rect()
            # Layout rounds to 1/64 of a CSS pixel.
            return abs(w - expected[0]) < 0.05 and abs(h - expected[1]) < 0.05
        poll_until(what + ': the canvas at scale %d' % scale, size)
        left, top, w, h = b.canvas_rect()
        stage = b.evaluate('(() => { const r = document.getElementById("stage")'
                           '.getBoundingClientRect(); return [r.left, r.top, r.width,'
                           ' r.height]; })()')
        if w <= stage[2] and h <= stage[3]:
            check(abs((left - stage[0]) * 2 + w - stage[2]) <= 1 and
                  abs((top - stage[1]) * 2 + h - stage[3]) <= 1, what + ': centred')
        expect_equal(b.evaluate('getComputedStyle(document.getElementById("screen"))'
                                '.imageRendering'), 'pixelated', what + ': crisp pixels')


@test
def MouseStrokesAndUndoAreTheTwins():
    mouse_strokes_and_undo(None)


@test
def MouseStrokesAndUndoAreTheTwinsOnAScaledPicture():
    mouse_strokes_and_undo((1600, 1100, 1.5))  # scale 3 at 1.5 device pixels a pixel


def mouse_strokes_and_undo(viewport):
    page = Page()
    if viewport:
        width, height, ratio = viewport
        page.browser.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
                          deviceScaleFactor=ratio, mobile=False)
    page.start()
    page.banner_done()
    page.press(ENTER)
    script = [13]
    page.wait_for_picture(twin(script).frame, 'the map after Enter')
    b = page.browser

    def at(kind, x, y, button='left', buttons=1, modifiers=0, clicks=1):
        vx, vy = b.frame_point(x, y)
        b.mouse(kind, vx, vy, button, buttons, modifiers, clicks)
    # A drag across three cells, a right press that picks a brush, a click;
    # a middle drag, a Shift and a Ctrl click, and a double click, with the
    # modifiers and the double click as the pointer events carry them.
    steps = [
        (('mousePressed', 100, 100), [(1, 100, 100)]),
        (('mouseMoved', 130, 100), [(2, 130, 100)]),
        (('mouseMoved', 160, 115), [(2, 160, 115)]),
        (('mouseReleased', 160, 115, 'left', 0), [(3, 160, 115)]),
        (('mousePressed', 300, 200, 'right', 2), [(4, 300, 200)]),
        (('mouseReleased', 300, 200, 'right', 0), []),
        (('mousePressed', 20, 20), [(1, 20, 20)]),
        (('mouseReleased', 20, 20, 'left', 0), [(3, 20, 20)]),
        (('mousePressed', 200, 300, 'middle', 4), [(5, 200, 300)]),
        (('mouseMoved', 260, 340, 'middle', 4), [(6, 260, 340)]),
        (('mouseReleased', 260, 340, 'middle', 0), [(7, 260, 340)]),
        (('mousePressed', 400, 100, 'left', 1, SHIFT), [(1, 400, 100, 1)]),
        (('mouseReleased', 400, 100, 'left', 0, SHIFT), [(3, 400, 100, 1)]),
        (('mousePressed', 450, 150, 'left', 1, CTRL), [(1, 450, 150, 2)]),
        (('mouseReleased', 450, 150, 'left', 0, CTRL), [(3, 450, 150, 2)]),
        (('mousePressed', 500, 200), [(1, 500, 200)]),
        (('mouseReleased', 500, 200, 'left', 0), [(3, 500, 200)]),
        (('mousePressed', 500, 200, 'left', 1, 0, 2), [(1, 500, 200, 8)]),
        (('mouseReleased', 500, 200, 'left', 0, 0, 2), [(3, 500, 200)]),
    ]
    for i, (event, entries) in enumerate(steps):
        at(*event)
        script.extend(entries)
        run = twin(script)
        page.wait_for_picture(run.frame, 'after pointer step %d' % (i + 1))
        expect_equal(page.evaluate('document.title'), run.title, 'the title')
    page.press(CTRL_Z)
    script.append(26)
    page.wait_for_picture(twin(script).frame, 'after the undo')
    page.press(CTRL_Y)
    script.append(25)
    page.wait_for_picture(twin(script).frame, 'after the redo')


@test
def BannerTonesReachWebAudioWithTheirPitches():
    page = Page(audio=True)
    page.start()
    page.banner_done()
    tones = page.evaluate('vurnTest.tones')
    run = twin([13])
    expect_equal(len(tones), len(run.tones), 'the number of tones')
    expect_equal([t['hertz'] for t in tones], [t[0] for t in run.tones], 'the pitches')
    expect_equal([t['lengthMs'] for t in tones], [t[2] for t in run.tones], 'the lengths')
    expect_equal({t['type'] for t in tones}, {'square'}, 'the wave')
    expect_equal(page.evaluate('vurnTest.audioState()'), 'running', 'the audio context')


def stored(page, name):
    value = page.evaluate('vurnTest.stored(%r)' % name)
    return base64.b64decode(value) if value is not None else None


@test
def SavesReachStorageAndReloadAndOpen():
    profile = tempfile.mkdtemp(prefix='vurn-profile-')
    CLEANUP.append(profile)
    page = Page(profile=profile)
    page.start()
    page.banner_done()
    edits = [char_key('2'), SPACE, RIGHT, SPACE]
    save = [char_key('s')] + typed('7') + [ENTER] + typed('4') + [ENTER] + typed('new.txt') + [ENTER]
    # Saved twice to the new file: the second save needs the first's mode.
    keys = [ENTER] + edits + save + [RIGHT, SPACE] + save
    page.press_all(keys)
    run = twin(codes_of(keys))
    page.wait_for_picture(run.frame, 'the map after two saves')
    expected = run.file('new.txt')
    poll_until('new.txt in storage', lambda: stored(page, 'new.txt') == expected)
    expect_equal(page.evaluate('document.title'), run.title, 'the title after the save')
    page.browser.close()

    # A new visit in the same profile: the file is there, and opens.
    page = Page(profile=profile)
    page.start()
    page.banner_done()
    expect_equal(base64.b64decode(page.evaluate('vurnTest.readFile("new.txt")')), expected,
                 'new.txt after the reload')
    keys = [ENTER, char_key('o')] + typed('new.txt') + [ENTER]
    page.press_all(keys)
    run = twin(codes_of(keys), {'map.txt': sample_map(), 'new.txt': expected})
    page.wait_for_picture(run.frame, 'new.txt opened')
    page.press(char_key('r'))
    run = twin(codes_of(keys) + [ord('r')], {'map.txt': sample_map(), 'new.txt': expected})
    page.wait_for_picture(run.frame, 'new.txt reloaded')


@test
def ClosedTabLeavesARescueThatTheNextVisitTells():
    profile = tempfile.mkdtemp(prefix='vurn-profile-')
    CLEANUP.append(profile)
    page = Page(profile=profile)
    page.start()
    page.banner_done()
    keys = [ENTER, char_key('3'), SPACE, DOWN, SPACE]
    page.press_all(keys)
    run = twin(codes_of(keys) + [ord('q')])  # the twin's rescue is written at its end
    expected = run.file('map.txt.rescue')
    poll_until('the rescue in storage', lambda: stored(page, 'map.txt.rescue') == expected)
    # The tab goes without a word: the browser is killed.
    page.browser.process.kill()
    page.browser.process.wait()

    page = Page(profile=profile)
    notes = page.wait_for('vurnTest.notes.length && vurnTest.notes', 'the rescue note')
    check(any('map.txt.rescue' in n for n in notes), 'the note names the rescue: %r' % notes)
    page.start()
    page.banner_done()
    expect_equal(base64.b64decode(page.evaluate('vurnTest.readFile("map.txt.rescue")')),
                 expected, 'the rescue after the visit')
    # New edits get a copy of their own beside the earlier one, within a
    # second; saved, that copy goes and the earlier one stays.
    earlier = expected
    keys = [ENTER, char_key('4'), SPACE]
    page.press_all(keys)
    expected = twin(codes_of(keys) + [ord('q')]).file('map.txt.rescue')
    poll_until('the new rescue in storage', lambda: stored(page, 'map.txt.rescue.1') == expected)
    save = [char_key('s')] + typed('7') + [ENTER] + typed('4') + [ENTER] + typed('map.txt') + [ENTER]
    page.press_all(save)
    poll_until('the new rescue taken away', lambda: stored(page, 'map.txt.rescue.1') is None)
    check('map.txt.rescue.1' not in page.evaluate('vurnTest.files()'), 'no new rescue in the folder')
    expect_equal(stored(page, 'map.txt.rescue'), earlier, 'the earlier rescue')


# A folder of the computer as the folder picker gives it, held in memory:
# window.fakeDisk maps each name to its bytes.
FAKE_FOLDER = '''(() => {
  window.fakeDisk = new Map();
  const fileHandle = (name) => ({
    kind: 'file', name,
    async getFile() { return new File([window.fakeDisk.get(name)], name); },
    async createWritable() {
      const parts = [];
      return {
        async write(data) { parts.push(new Uint8Array(data)); },
        async close() {
          const size = parts.reduce((n, p) => n + p.length, 0);
          const all = new Uint8Array(size);
          let at = 0;
          for (const p of parts) { all.set(p, at); at += p.length; }
          window.fakeDisk.set(name, all);
        },
      };
    },
  });
  window.fakeFolder = {
    kind: 'directory', name: 'levels-on-disk',
    async *entries() { for (const name of window.fakeDisk.keys()) yield [name, fileHandle(name)]; },
    async getFileHandle(name, options) {
      if (!window.fakeDisk.has(name)) {
        if (!options || !options.create) throw new DOMException('no file', 'NotFoundError');
        window.fakeDisk.set(name, new Uint8Array(0));
      }
      return fileHandle(name);
    },
    async removeEntry(name) { window.fakeDisk.delete(name); },
  };
})()'''


def fake_disk(page, name):
    value = page.evaluate('(() => { const b = window.fakeDisk.get(%r); return b ? '
                          'btoa(String.fromCharCode.apply(null, b)) : null; })()' % name)
    return base64.b64decode(value) if value is not None else None


@test
def AFolderOfTheComputerIsWorkedInDirectly():
    page = Page()
    page.evaluate(FAKE_FOLDER)
    lines = sample_map().split(b'\n')
    level = b'\n'.join([lines[0]] + lines[1:41][::-1] + lines[41:])
    page.evaluate('window.fakeDisk.set("map.txt", Uint8Array.from(atob(%r), c => c.charCodeAt(0)))'
                  % base64.b64encode(level).decode())
    page.evaluate('vurnTest.startInFolder(window.fakeFolder)')
    page.banner_done()
    files = {'map.txt': level}
    keys = [ENTER, char_key('2'), SPACE]
    page.press_all(keys)
    page.wait_for_picture(twin(codes_of(keys), files).frame, "the folder's map, edited")
    save = [char_key('s')] + typed('9') + [ENTER] + typed('1') + [ENTER] + typed('map.txt') + [ENTER]
    page.press_all(save)
    run = twin(codes_of(keys + save), files)
    page.wait_for_picture(run.frame, 'after the save')
    expected = run.file('map.txt')
    poll_until('the save in the folder', lambda: fake_disk(page, 'map.txt') == expected)
    # Only the map is in the folder: the save's new file went with its rename.
    poll_until('no other file in the folder',
               lambda: page.evaluate('Array.from(window.fakeDisk.keys())') == ['map.txt'])
    check(page.evaluate('document.getElementById("folder-name").textContent')
          .find('levels-on-disk') >= 0, 'the panel names the folder')


# Ends: the keys after the banner, the exit code, and the twin's run.
END_CASES = {
    'quit': ([ENTER, char_key('q')], 0),
    'quit with edits': ([ENTER, char_key('2'), SPACE, char_key('q')], 0),
    'error stop with edits': ([ENTER, char_key('2'), SPACE, char_key('o')] + typed('nosuch.txt')
                              + [ENTER], 2),
    'PgDn quits': ([ENTER, Key('PageDown', 'PageDown', [0, 81])], 0),
    'file not found': ([ENTER, char_key('o')] + typed('nosuch.txt') + [ENTER], 2),
    'not a number': ([ENTER, char_key('s')] + typed('12o') + [ENTER], 106),
    'Ctrl+Break as Cancel': ([ENTER, Key('Cancel', 'Pause', [], CTRL)], 255),
    'Ctrl+Break as Pause': ([ENTER, Key('Pause', 'Pause', [], CTRL)], 255),
}


@test
def EndsShowTheirExitCodesAndMessages():
    for name, (keys, code) in END_CASES.items():
        page = Page()
        page.start()
        page.banner_done()
        page.press_all(keys)
        got, message = page.wait_for_end()
        entries = codes_of(keys) + (['break'] if code == 255 else [])
        run = twin(entries)
        expect_equal(got, code, name + ': the exit code')
        expect_equal(run.exit_code, code, name + ': the twin\'s exit code')
        # The stop's message and the causes on standard error, as the twin's.
        shown = [line.rstrip('\r') for line in message.split('\n')]
        for said in run.stdout + run.stderr:
            check(said in shown, '%s: the page says %r, not %r' % (name, message, said))
        if 'edits' in name:
            expect_equal(stored(page, 'map.txt.rescue'), run.file('map.txt.rescue'),
                         name + ': the rescue in storage')
        check(page.evaluate('!document.getElementById("end").hidden'), name + ': the end shows')
        page.browser.close()


@test
def StartAgainRunsTheEditorOnceMore():
    page = Page()
    page.start()
    page.banner_done()
    page.press_all([ENTER, char_key('q')])
    expect_equal(page.wait_for_end()[0], 0, 'the first end')
    x, y = page.evaluate('(() => { const r = document.getElementById("again")'
                         '.getBoundingClientRect(); return [r.left + r.width / 2,'
                         ' r.top + r.height / 2]; })()')
    page.browser.mouse('mousePressed', x, y)
    page.browser.mouse('mouseReleased', x, y, buttons=0)
    page.wait_for('vurnTest.running && vurnTest.started === 2', 'the second run')
    page.wait_for('vurnTest.tones.length >= 74', "the second banner")
    page.press(ENTER)
    page.wait_for_picture(twin([13]).frame, 'the map of the second run')


@test
def FilesComeInByPickerAndDropAndGoOutByDownload():
    downloads = tempfile.mkdtemp(prefix='vurn-downloads-')
    CLEANUP.append(downloads)
    page = Page(downloads=downloads)
    page.start()
    page.banner_done()
    b = page.browser
    # Every byte value, and a name that the folder takes as it is.
    data = bytes(range(256)) * 3
    source = tempfile.mkdtemp(prefix='vurn-upload-')
    CLEANUP.append(source)
    picked = os.path.join(source, 'picked.txt')
    with open(picked, 'wb') as f:
        f.write(data)
    document = b.send('DOM.getDocument')
    node = b.send('DOM.querySelector', nodeId=document['root']['nodeId'], selector='#upload')
    b.send('DOM.setFileInputFiles', nodeId=node['nodeId'], files=[picked])
    poll_until('the picked file in storage', lambda: stored(page, 'picked.txt') == data)

    # A level of its own: the sample with its rows upside down.
    lines = sample_map().split(b'\n')
    level = b'\n'.join([lines[0]] + lines[1:41][::-1] + lines[41:])
    dropped = os.path.join(source, 'dropped.txt')
    with open(dropped, 'wb') as f:
        f.write(level)
    x, y = b.frame_point(320, 240)
    drag = {'items': [], 'files': [dropped], 'dragOperationsMask': 1}
    b.send('Input.dispatchDragEvent', type='dragEnter', x=x, y=y, data=drag)
    b.send('Input.dispatchDragEvent', type='dragOver', x=x, y=y, data=drag)
    b.send('Input.dispatchDragEvent', type='drop', x=x, y=y, data=drag)
    poll_until('the dropped file in storage', lambda: stored(page, 'dropped.txt') == level)

    # The sample's download is its bytes.
    button = page.evaluate('(() => { for (const li of document.querySelectorAll("#files li"))'
                           ' if (li.querySelector(".name").textContent === "map.txt") {'
                           ' const r = li.querySelector("button").getBoundingClientRect();'
                           ' return [r.left + r.width / 2, r.top + r.height / 2]; } })()')
    check(button, 'map.txt has a download button')
    b.mouse('mousePressed', *button)
    b.mouse('mouseReleased', *button, buttons=0)
    target = os.path.join(downloads, 'map.txt')

    def downloaded():
        try:
            with open(target, 'rb') as f:
                return f.read() == sample_map()
        except OSError:
            return False
    poll_until('map.txt downloaded', downloaded)

    # The dropped level opens in the editor as the twin opens it.
    keys = [ENTER, char_key('o')] + typed('dropped.txt') + [ENTER]
    page.press_all(keys)
    run = twin(codes_of(keys), {'map.txt': sample_map(), 'dropped.txt': level})
    page.wait_for_picture(run.frame, 'the dropped level opened')
    expect_equal(page.evaluate('document.title'), run.title, 'the title')


# ---- The level pack in the page ----

def pack_level(n):
    """Level n: the sample with a block on a cell of its own."""
    lines = sample_map().split(b'\n')
    row = bytearray(lines[1 + n])
    row[n] = ord('#')
    lines[1 + n] = bytes(row)
    return b'\n'.join(lines)


def level_files(names_and_bytes):
    """The levels and the pack file of a folder's files."""
    return {n: b for n, b in names_and_bytes.items() if n.endswith('.txt') and not n.startswith('.')}


def wheel(page, x, y, delta):
    vx, vy = page.browser.frame_point(x, y)
    page.browser.send('Input.dispatchMouseEvent', type='mouseWheel', x=vx, y=vy, deltaX=0,
                      deltaY=delta, button='none', buttons=0)


@test
def APackOfTwentyLevelsInThePage():
    downloads = tempfile.mkdtemp(prefix='vurn-downloads-')
    CLEANUP.append(downloads)
    page = Page(downloads=downloads)
    page.wait_for('vurnTest.ready')
    b = page.browser
    # The whole pack at once: one zip of twenty levels, packed as zip packs.
    levels = {'level%02d.txt' % n: pack_level(n) for n in range(1, 21)}
    source = tempfile.mkdtemp(prefix='vurn-upload-')
    CLEANUP.append(source)
    archive = os.path.join(source, 'pack.zip')
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in levels.items():
            z.writestr('levels/' + name, data)
    document = b.send('DOM.getDocument')
    node = b.send('DOM.querySelector', nodeId=document['root']['nodeId'], selector='#upload')
    b.send('DOM.setFileInputFiles', nodeId=node['nodeId'], files=[archive])
    page.wait_for('vurnTest.batches === 1', 'the zip taken')
    for name, data in levels.items():
        expect_equal(stored(page, name), data, name + ' in storage')
    files = dict(levels, **{'map.txt': sample_map()})

    # The cover's pack view, then level 7 by the mouse, an edit, the next by
    # Alt+Right with each answer, a copy moved earlier, a delete taken back.
    click(b, '#pack')
    page.wait_for('vurnTest.running')
    page.banner_done()
    done = []
    alt_right = Key('ArrowRight', 'ArrowRight', [0, 157], ALT)
    alt_up = Key('ArrowUp', 'ArrowUp', [0, 152], ALT)
    escape = Key('Escape', 'Escape', [27])

    def step(keys, what, pointer=()):
        page.press_all(keys)
        done.extend(list(pointer) + codes_of(keys))
        run = twin(done, files, pack=True)
        page.wait_for_picture(run.frame, what)
        return run

    step([ENTER], 'the pack view')
    wheel(page, 300, 200, 100)
    step([], 'the wheel: the second page', [(9, 300, 200)])
    wheel(page, 300, 200, -100)
    step([], 'the wheel: the first page', [(8, 300, 200)])
    x, y = 2 * 160 + 80, 20 + 106 + 40  # level 7: the third of the second row
    for kind, event, buttons in [(1, 'mousePressed', 1), (3, 'mouseReleased', 0)]:
        b.mouse(event, *b.frame_point(x, y), buttons=buttons)
    step([], 'level 7 opened by the mouse', [(1, x, y), (3, x, y)])
    step(typed('2 '), 'the edit of level 7')
    step([alt_right], 'the question')
    step([escape], 'Esc stays')
    step([alt_right, char_key('n')], 'N: level 8')
    step(typed('3 '), 'the edit of level 8')
    step([alt_right, char_key('y')], 'Y: level 9')
    step([alt_up], 'the pack view from the map')
    step(typed('cy'), 'the copy of level 9')
    step([Key('<', 'Comma', [60], SHIFT)], 'the copy moved earlier')
    step([Key('Home', 'Home', [0, 71])] + typed('dy'), 'the delete of level 1')
    check(page.evaluate('vurnTest.files().includes(".level01.txt.deleted")'),
          'the deleted level kept as a hidden file of the folder')
    run = step(typed('u'), 'its undo')
    page.press(char_key('q'))
    done.extend([ord('q')])
    code, _ = page.wait_for_end()
    expect_equal(code, 0, 'the exit code')

    # The folder's levels and pack.txt byte for byte as the twin's; the
    # deleted level back, nothing left of it.
    run = twin(done, files, pack=True)
    want = level_files({n: run.file(n) for n in os.listdir(run.folder)})
    check('pack.txt' in want and 'level21.txt' in want, 'the copy and the pack file: %s' % sorted(want))
    got_names = page.evaluate('vurnTest.files()')
    check('.level01.txt.deleted' not in got_names, 'the delete taken back: %s' % got_names)
    expect_equal(sorted(level_files(dict.fromkeys(got_names, b''))), sorted(want), 'the levels')
    for name, data in want.items():
        expect_equal(stored(page, name), data, name + ' in storage')

    # The pack's download: one zip of the folder's files, as they are.
    page.evaluate('document.getElementById("download-all").scrollIntoView()')  # below the files
    click(b, '#download-all')
    target = os.path.join(downloads, 'pack.zip')
    poll_until('pack.zip downloaded', lambda: os.path.exists(target) and zipfile.is_zipfile(target))
    with zipfile.ZipFile(target) as z:
        expect_equal(z.testzip(), None, 'the zip checks')
        zipped = {i.filename: z.read(i) for i in z.infolist()}
    for name, data in want.items():
        expect_equal(zipped.get(name), data, name + ' in pack.zip')
    expect_equal(zipped.get('map.txt'), sample_map(), 'map.txt in pack.zip')


# ---- The store, the tabs and the browser around the page ----

SAVE_MAP = [char_key('s')] + typed('7') + [ENTER] + typed('4') + [ENTER] + typed('map.txt') + [ENTER]
SAVE_A = [char_key('s')] + typed('7') + [ENTER] + typed('4') + [ENTER] + typed('a.txt') + [ENTER]
# Puts that fail as a full store or a failing one does.
FAILING_PUT = ('IDBObjectStore.prototype.put = function () {'
               ' throw new DOMException("injected", %r); }')


def local_rescue(page, name):
    value = page.evaluate('localStorage.getItem(vurnTest.storeName + "|" + %r)' % name)
    return base64.b64decode(value) if value is not None else None


def close_page(tab):
    """Closes the tab as its close button does, beforeunload and all."""
    tab.ws.send(json.dumps({'id': 999999, 'method': 'Page.close', 'params': {}}))


# What fails, the keys after it, the exit code and the cause's line.
STORE_FAILURES = {
    'full store at a keep point': ('QuotaExceededError', [char_key('5'), SPACE], 101,
                                   "vurnmap: the browser's storage: full"),
    'failing store at a keep point': ('UnknownError', [char_key('5'), SPACE], 162,
                                      "vurnmap: the browser's storage: it refused"),
    'full store at a save': ('QuotaExceededError', SAVE_MAP, 101,
                             'vurnmap: map.txt: No space left on device'),
    'failing store at a save': ('UnknownError', SAVE_MAP, 162, 'vurnmap: map.txt: I/O error'),
}


@test
def StoreFailuresStopWithTheirErrorAndSayWhereTheEditsWent():
    for name, (error, keys, code, cause) in STORE_FAILURES.items():
        profile = tempfile.mkdtemp(prefix='vurn-profile-')
        CLEANUP.append(profile)
        page = Page(profile=profile)
        page.start()
        page.banner_done()
        first = [ENTER, char_key('3'), SPACE]
        page.press_all(first)
        kept = twin(codes_of(first) + [ord('q')]).file('map.txt.rescue')
        poll_until(name + ': the first rescue in storage',
                   lambda: stored(page, 'map.txt.rescue') == kept)
        page.evaluate(FAILING_PUT % error)
        page.press_all(keys)
        got, message = page.wait_for_end()
        expect_equal(got, code, name + ': the exit code')
        check('Runtime error %03d' % code in message, name + ': the stop says %r' % message)
        check(cause in message, name + ': the cause: %r' % message)
        expect_equal(stored(page, 'map.txt'), sample_map(), name + ': the map in storage')
        expect_equal(stored(page, 'map.txt.rescue'), kept, name + ': the earlier rescue')
        if keys is not SAVE_MAP:
            # The end's rescue has both strokes; only the page's memory and
            # localStorage could take it, and the page says so.
            rescue = twin(codes_of(first + keys) + [ord('q')]).file('map.txt.rescue')
            expect_equal(local_rescue(page, 'map.txt.rescue'), rescue, name + ': localStorage')
            expect_equal(base64.b64decode(page.evaluate('vurnTest.readFile("map.txt.rescue")')),
                         rescue, name + ': the rescue in memory')
            notes = page.evaluate('vurnTest.notes')
            check(any('map.txt.rescue' in n and 'localStorage' in n for n in notes),
                  name + ': the page names where the edits are: %r' % notes)
            page.browser.close()
            # The next visit puts the copy back in the folder and the store.
            page = Page(profile=profile)
            poll_until(name + ': the rescue back in storage',
                       lambda: stored(page, 'map.txt.rescue') == rescue)
            expect_equal(local_rescue(page, 'map.txt.rescue'), None,
                         name + ': localStorage emptied')
        page.browser.close()


@test
def TwoTabsNeverLoseAFile():
    page = Page()
    page.start()
    page.banner_done()
    keys = [ENTER, char_key('2'), SPACE] + SAVE_A
    page.press_all(keys)
    a = twin(codes_of(keys)).file('a.txt')
    poll_until('a.txt in storage', lambda: stored(page, 'a.txt') == a)
    page.wait_for('vurnTest.writer === true', 'the first tab to write')

    second = page.browser.new_tab(SERVER.url)
    second.wait_for('vurnTest.writer !== null', 'the second tab to ask for the folder')
    expect_equal(second.evaluate('vurnTest.writer'), False, 'the second tab writes')
    check(any('only reads' in n for n in second.evaluate('vurnTest.notes')),
          'the second tab says so')
    second.start()
    second.wait_for('vurnTest.tones.length >= 37', 'the second banner')
    for k in [ENTER, char_key('4'), SPACE, RIGHT, SPACE]:
        second.key(k.key, k.code, k.modifiers)
    second.wait_for('vurnTest.keepResults.length > 0', "the second tab's keep point")
    expect_equal(stored(page, 'a.txt'), a, 'a.txt after the second tab painted')
    # A save in the reading tab is refused as on a write-protected disk.
    for k in SAVE_MAP:
        second.key(k.key, k.code, k.modifiers)
    second.wait_for('vurnTest.exitCode !== null', "the second tab's end")
    expect_equal(second.evaluate('vurnTest.exitCode'), 150, "the second tab's save")
    expect_equal(stored(page, 'map.txt'), sample_map(), 'map.txt after the refused save')
    expect_equal(stored(page, 'a.txt'), a, 'a.txt after the refused save')

    # The first tab goes; the second takes the folder over, a.txt with it.
    close_page(page.browser)
    second.wait_for('vurnTest.writer === true', 'the second tab to take over')
    poll_until('the second tab to say it took over',
               lambda: any('keeps the folder now' in n for n in second.evaluate('vurnTest.notes')))
    expect_equal(base64.b64decode(second.evaluate('vurnTest.readFile("a.txt")')), a,
                 'a.txt in the second tab')
    expect_equal(base64.b64decode(second.evaluate('vurnTest.stored("a.txt")')), a,
                 'a.txt in storage after the take-over')


@test
def EachPlaceOfTheSiteKeepsAFolderOfItsOwn():
    # The same site under two paths of one origin.
    root = tempfile.mkdtemp(prefix='vurn-places-')
    CLEANUP.append(root)
    shutil.copytree(ARGS.page, os.path.join(root, 'one'))
    shutil.copytree(ARGS.page, os.path.join(root, 'two'))
    server = Server(root)
    CLOSERS.append(server.close)
    page = Page(url=server.url + 'one/')
    page.start()
    page.banner_done()
    page.press_all([ENTER] + SAVE_A)
    poll_until('a.txt in the first place', lambda: stored(page, 'a.txt') is not None)
    other = page.browser.new_tab(server.url + 'two/')
    other.wait_for('vurnTest.ready', 'the second place to load')
    expect_equal(other.evaluate('vurnTest.writer'), True, 'the second place writes its folder')
    expect_equal(other.evaluate('vurnTest.files()'), ['map.txt'], "the second place's folder")
    check(page.evaluate('vurnTest.files()').count('a.txt') == 1, "the first place's folder")


# Whether a tab closed after these keys asks first.
CLOSE_CASES = {
    'unsaved edits': ([ENTER, char_key('2'), SPACE], True),
    'saved edits': ([ENTER, char_key('2'), SPACE] + SAVE_MAP, False),
    'no edits': ([ENTER], False),
}


@test
def AClosedTabWithUnsavedEditsAsks():
    for name, (keys, asks) in CLOSE_CASES.items():
        page = Page()
        page.start()
        page.banner_done()
        page.press_all(keys)
        run = twin(codes_of(keys))
        page.wait_for_picture(run.frame, name + ': the picture')
        page.wait_for('document.title === %r' % run.title, name + ': the title')
        b = page.browser
        close_page(b)
        if asks:
            dialog = b.wait_event('Page.javascriptDialogOpening')
            expect_equal(dialog.get('type'), 'beforeunload', name + ': the question')
            b.send('Page.handleJavaScriptDialog', accept=False)
            expect_equal(page.evaluate('vurnTest.running'), True, name + ': the tab stays')
        else:
            b.wait_event('Inspector.detached')
            check(not [e for e in b.events if e.get('method') == 'Page.javascriptDialogOpening'],
                  name + ': no question')
        b.close()


@test
def AHiddenTabKeepsTheEditsAtOnce():
    page = Page()
    page.start()
    page.banner_done()
    keys = [ENTER, char_key('3'), SPACE]
    page.press(ENTER)
    page.wait_for_picture(twin([13]).frame, 'the map')
    # From now on no timer of the page's ends: only the tab's hiding can keep the edits.
    page.evaluate('window.setTimeout = () => 0')
    page.press_all(keys[1:])
    page.wait_for_picture(twin(codes_of(keys)).frame, 'the stroke')
    page.wait_for('vurnTest.idle', 'the program to wait')
    expect_equal(stored(page, 'map.txt.rescue'), None, 'the rescue before the tab hides')
    page.evaluate('Object.defineProperty(document, "visibilityState", { get: () => "hidden" });'
                  'document.dispatchEvent(new Event("visibilitychange"))')
    expected = twin(codes_of(keys) + [ord('q')]).file('map.txt.rescue')
    poll_until('the rescue in storage', lambda: stored(page, 'map.txt.rescue') == expected)


DROP_FILES = '''(() => {
  const t = new DataTransfer();
  for (const [name, text] of %s)
    t.items.add(new File([Uint8Array.from(text, (c) => c.charCodeAt(0))], name));
  // After this evaluation, which a question of the page's would hold up.
  setTimeout(() => document.dispatchEvent(
    new DragEvent('drop', { dataTransfer: t, bubbles: true, cancelable: true })), 0);
})()'''


def dropped(files):
    return DROP_FILES % json.dumps([[name, data.decode('latin-1')] for name, data in files])


# The answer to the question over map.txt.
UPLOAD_CASES = {'replace': True, 'keep': False}
# Names no dialog can type: beyond Latin-1 (an emoji, a Polish letter), or a C1 control.
REFUSED_NAMES = ['..', '.', '', '\U0001f600.txt', '\u0141\u00f3d\u017a.txt', 'tab\u0085.txt']


@test
def UploadsAskBeforeReplacingAndRefuseImpossibleNames():
    lines = sample_map().split(b'\n')
    level = b'\n'.join([lines[0]] + lines[1:41][::-1] + lines[41:])
    for name, replace in UPLOAD_CASES.items():
        page = Page()
        page.start()
        page.banner_done()
        page.wait_for('vurnTest.ready')
        batch = [(n, b'x') for n in REFUSED_NAMES] + [('map.txt', level), ('my level-2.txt', level)]
        page.evaluate(dropped(batch))
        dialog = page.browser.wait_event('Page.javascriptDialogOpening')
        check('map.txt' in dialog.get('message', ''), name + ': the question names map.txt')
        page.browser.send('Page.handleJavaScriptDialog', accept=replace)
        page.wait_for('vurnTest.batches === 1', name + ': the batch')
        expect_equal(stored(page, 'map.txt'), level if replace else sample_map(),
                     name + ': map.txt')
        expect_equal(stored(page, 'my level-2.txt'), level, name + ': the file after the question')
        notes = page.evaluate('vurnTest.notes')
        for refused in REFUSED_NAMES:
            check(any(n.startswith('"%s" was not taken' % refused) for n in notes),
                  '%s: a line for %r in %r' % (name, refused, notes))
        expect_equal(page.evaluate('vurnTest.files()'), ['map.txt', 'my level-2.txt'],
                     name + ': the folder')
        check(not [e for e in page.browser.events if e.get('method') == 'Runtime.exceptionThrown'],
              name + ': no exception')
        # A name the page takes opens by typing it.
        keys = [ENTER, char_key('o')] + typed('my level-2.txt') + [ENTER]
        page.press_all(keys)
        run = twin(codes_of(keys), {'map.txt': sample_map(), 'my level-2.txt': level})
        page.wait_for_picture(run.frame, name + ': the uploaded level opened')
        page.browser.close()


# A Latin-1 letter as a French keyboard types it, with the PC code it gives.
E_ACUTE = Key('\u00e9', 'Digit2', [0xE9])


def latin_typed(text):
    return [E_ACUTE if c == '\u00e9' else char_key(c) for c in text]


@test
def ALatinNameUploadedOpensAndSavesAsTyped():
    """niveau-été.txt uploaded opens by typing its name in the dialog, and a
    save under a typed Latin-1 name reaches the store under that name; the
    twin's folder names the same files by their bytes."""
    lines = sample_map().split(b'\n')
    level = b'\n'.join([lines[0]] + lines[1:41][::-1] + lines[41:])
    page = Page()
    page.start()
    page.banner_done()
    page.wait_for('vurnTest.ready')
    page.evaluate(dropped([('niveau-\u00e9t\u00e9.txt', level)]))
    page.wait_for('vurnTest.batches === 1', 'the upload')
    expect_equal(stored(page, 'niveau-\u00e9t\u00e9.txt'), level, 'the upload in the store')
    files = {'map.txt': sample_map(), 'niveau-\udce9t\udce9.txt': level}
    keys = [ENTER, char_key('o')] + latin_typed('niveau-\u00e9t\u00e9.txt') + [ENTER]
    page.press_all(keys)
    run = twin(codes_of(keys), files)
    page.wait_for_picture(run.frame, 'the uploaded level opened by its typed name')
    page.wait_for('document.title.startsWith("VURN map maker - niveau-\u00e9t\u00e9.txt")',
                  'the name in the title')
    save = ([char_key('2'), SPACE, char_key('s')] + typed('7') + [ENTER] + typed('4') + [ENTER]
            + latin_typed('copie-\u00e9.txt') + [ENTER])
    page.press_all(save)
    run = twin(codes_of(keys + save), files)
    page.wait_for_picture(run.frame, 'after the save under a Latin-1 name')
    expected = run.file('copie-\udce9.txt')
    poll_until('copie-\u00e9.txt in the store',
               lambda: stored(page, 'copie-\u00e9.txt') == expected)
    # A keep point during a slow dialog may leave the run's rescue beside them.
    levels = [n for n in page.evaluate('vurnTest.files()') if n.endswith('.txt')]
    expect_equal(levels, ['copie-\u00e9.txt', 'map.txt', 'niveau-\u00e9t\u00e9.txt'], 'the folder')


@test
def AnEmptyNameAtOpenReadsAnEmptyInput():
    page = Page()
    page.evaluate('window.prompts = 0; window.prompt = () => { ++window.prompts; return null; }')
    page.start()
    page.banner_done()
    keys = [ENTER, char_key('o'), ENTER]
    page.press_all(keys)
    run = twin(codes_of(keys))
    if run.exit_code is not None and run.exit_code >= 0:
        expect_equal(page.wait_for_end()[0], run.exit_code, 'the end')
    else:  # the twin's run goes on
        page.wait_for_picture(run.frame, 'after the empty name')
        expect_equal(page.evaluate('document.title'), run.title, 'the title')
    expect_equal(page.evaluate('window.prompts'), 0, "the browser's prompts")


def click(tab, selector):
    x, y = tab.evaluate('(() => { const r = document.querySelector(%r).getBoundingClientRect();'
                        ' return [r.left + r.width / 2, r.top + r.height / 2]; })()' % selector)
    tab.mouse('mousePressed', x, y)
    tab.mouse('mouseReleased', x, y, buttons=0)


@test
def ThePageStartsAfterMapTxtIsRemoved():
    profile = tempfile.mkdtemp(prefix='vurn-profile-')
    CLEANUP.append(profile)
    lines = sample_map().split(b'\n')
    level = b'\n'.join([lines[0]] + lines[1:41][::-1] + lines[41:])
    page = Page(profile=profile)
    page.wait_for('vurnTest.ready')
    page.evaluate(dropped([('other.txt', level)]))
    page.wait_for('vurnTest.batches === 1')
    page.evaluate('window.confirm = () => true')
    click(page.browser, '#files li:first-child button:last-child')  # map.txt's Remove
    poll_until('map.txt gone from storage', lambda: stored(page, 'map.txt') is None)
    page.browser.close()

    # The cover offers the other level, a new one and the sample back.
    for choice in ['other level', 'new level', 'sample back']:
        page = Page(profile=profile)
        page.wait_for('vurnTest.ready')
        check(page.evaluate('document.getElementById("start").hidden'), choice + ': no plain start')
        check(not page.evaluate('document.getElementById("no-map").hidden'), choice + ': the line')
        if choice == 'other level':
            click(page.browser, '#levels .level')
            page.wait_for('vurnTest.running')
            page.banner_done()
            page.press(ENTER)
            page.wait_for_picture(twin([13], {'map.txt': level}).frame, 'other.txt shown')
            page.wait_for('document.title.includes("other.txt")', 'the title')
        elif choice == 'new level':
            page.evaluate('document.getElementById("new-name").value = "fresh.txt"')
            click(page.browser, '#new-level')
            page.wait_for('vurnTest.running')
            page.banner_done()
            page.press(ENTER)
            page.wait_for('document.title.includes("fresh.txt")', 'the new level')
            expect_equal(page.evaluate('vurnTest.exitCode'), None, 'the run goes on')
        else:
            click(page.browser, '#sample')
            poll_until('the sample back', lambda: stored(page, 'map.txt') == sample_map())
            page.wait_for('!document.getElementById("start").hidden', 'the plain start')
            page.start()
            page.banner_done()
            page.press(ENTER)
            page.wait_for_picture(twin([13]).frame, 'the sample shown')
        page.browser.close()


@test
def ReadmeStatesTheFirstVisitAsFetched():
    """README's size of a first visit is what this page's first visit fetches
    (each file once, gzip -9), to within 3 KB: a figure left stale by a real
    change fails, while the small moves of everyday merges pass (bench/run-all
    holds README to 0.5 KB, and the page to its 64 KB goal)."""
    server = Server(ARGS.page)
    CLOSERS.append(server.close)
    page = Page(url=server.url)
    page.wait_for('vurnTest.ready')
    page.wait_for('navigator.serviceWorker.ready.then(() => true)', 'the service worker')
    measured = first_visit_kb(ARGS.page, fetched_names(server.requested))
    stated = readme_figures(os.path.join(ARGS.source, 'README.md'))['gzip_kb']
    check(stated is not None, "README states the first visit's size")
    check(abs(stated - measured) <= README_SIZE_SLACK_KB,
          'README says %.1f KB, the first visit fetches %.1f KB' % (stated, measured))


@test
def OfflineAfterAFirstVisitAndNewOnTheNextRelease():
    root = tempfile.mkdtemp(prefix='vurn-site-')
    CLEANUP.append(root)
    site = os.path.join(root, 'site')
    shutil.copytree(ARGS.page, site)
    server = Server(site)
    page = Page(url=server.url)
    page.wait_for('navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)',
                  'the service worker to take the page')
    expect_equal(page.browser.send('Page.getInstallabilityErrors').get('installabilityErrors'),
                 [], 'installability errors')
    # A new release: the next visit shows it.
    with open(os.path.join(site, 'page.js'), 'a') as f:
        f.write('\nwindow.vurnRelease = 2;\n')
    page.browser.navigate(server.url)
    page.wait_for('window.vurnRelease === 2', 'the new release')
    # Without the network the page starts and edits.
    server.close()
    page.browser.navigate(server.url)
    page.start()
    page.banner_done()
    keys = [ENTER, char_key('2'), SPACE, RIGHT]
    page.press_all(keys)
    page.wait_for_picture(twin(codes_of(keys)).frame, 'offline, edited')


# A site that cannot start: what is broken.
def remove(name):
    return lambda site: os.unlink(os.path.join(site, name))


def junk(site):
    with open(os.path.join(site, 'vurnmap.wasm'), 'wb') as f:
        f.write(b'\0asm junk')


START_FAILURES = {
    'the module script missing': (remove('vurnmap.js'), None),
    'the page script missing': (remove('page.js'), None),
    'the module broken': (junk, None),
    'the module script as text/plain with nosniff': (None, {'vurnmap.js': 'text/plain'}),
}


@test
def AStartFailureShowsALine():
    for name, (breaks, types) in START_FAILURES.items():
        root = tempfile.mkdtemp(prefix='vurn-broken-')
        CLEANUP.append(root)
        site = os.path.join(root, 'site')
        shutil.copytree(ARGS.page, site)
        if breaks:
            breaks(site)
        server = Server(site, types=types)
        CLOSERS.append(server.close)
        browser = Browser()
        CLOSERS.append(browser.close)
        browser.send('Page.navigate', url=server.url)
        line = browser.wait_for('document.readyState === "complete" && '
                                '!document.getElementById("failed").hidden && '
                                'document.getElementById("failed").textContent', name + ': the line')
        check(line.startswith('The editor could not start'), '%s: %r' % (name, line))
        browser.close()


CLEANUP = []
CLOSERS = []
SERVER = None


def main():
    global ARGS, SERVER
    parser = argparse.ArgumentParser()
    parser.add_argument('--list', action='store_true')
    parser.add_argument('--page')
    parser.add_argument('--twin')
    parser.add_argument('--source')
    parser.add_argument('name', nargs='?')
    ARGS = parser.parse_args()
    if ARGS.twin:
        ARGS.twin = os.path.abspath(ARGS.twin)
    if ARGS.list:
        print('\n'.join(TESTS))
        return 0
    if not os.path.exists(os.path.join(ARGS.page, 'index.html')):
        print('no page in %s: build it with make web' % ARGS.page)
        return 1
    SERVER = Server(ARGS.page)
    try:
        TESTS[ARGS.name]()
        print('passed:', ARGS.name)
        return 0
    except Failure as e:
        print('FAILED:', ARGS.name + ':', e)
        return 1
    finally:
        for close in reversed(CLOSERS):
            close()
        SERVER.close()
        for folder in CLEANUP:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
