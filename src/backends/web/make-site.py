#!/usr/bin/python3
"""Writes the page's site, the files to host and only those, into one folder:
the page, its script, the module, the sample level, the help, the web app
manifest with its icons, the favicon and the service worker, whose cache
is named after the files it keeps (so a new release replaces it).

    make-site.py SITE-FOLDER PAGE-SOURCES MODULE-FOLDER SAMPLE-MAP VERSION NODE EMSCRIPTEN-ROOT
"""
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

# The icon: a small level of the editor's colours, cell by cell.
PALETTE = {'.': (0, 0, 0), '#': (170, 170, 170), 'b': (0, 0, 170), 'e': (85, 255, 85),
           'p': (255, 255, 85), 'm': (255, 85, 85), 's': (85, 255, 255)}
CELLS = [
    '########',
    '#s..#..#',
    '#.#.#p.#',
    '#.#...##',
    '#p##.#.#',
    '#...m#.#',
    '#.#...e#',
    '########',
]


def png(size):
    cell = size // len(CELLS)
    rows = []
    for y in range(size):
        line = bytearray([0])
        for x in range(size):
            cy, cx = min(y // cell, len(CELLS) - 1), min(x // cell, len(CELLS) - 1)
            line += bytes(PALETTE[CELLS[cy][cx]])
        rows.append(bytes(line))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))


def ico(size):
    image = png(size)
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32,
                                                      len(image), 22) + image


def lean_script(text):
    """A script as the site serves it: without its comment lines, blank
    lines and indentation, none of which the browser needs. The page's
    scripts keep no string or template across lines, so this is safe."""
    lines = (line.strip() for line in text.split('\n'))
    return '\n'.join(line for line in lines if line and not line.startswith('//')) + '\n'


def shorten_script(path, sources, node, emscripten):
    """Shortens a script's local names in place (shorten-script.js)."""
    subprocess.run([node, os.path.join(sources, 'shorten-script.js'), path, path, emscripten],
                   check=True)


def check_system_calls(script):
    """Refuses a module whose script left a system call of the C library to
    Emscripten's empty stand-in, which would report success for every call:
    each one the program makes belongs to the page's folder (library.js)."""
    with open(script) as f:
        empty = re.findall(r'function (___syscall_\w+|_fd_\w+)\([^)]*\)\{\}', f.read())
    if empty:
        sys.exit('make-site.py: the page\'s folder lacks %s (library.js)' % ', '.join(empty))


def main():
    site, sources, module, sample, version, node, emscripten = sys.argv[1:8]
    check_system_calls(os.path.join(module, 'vurnmap.js'))
    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(site)
    copies = {'index.html': os.path.join(sources, 'index.html'),
              'help.html': os.path.join(sources, 'help.html'),
              'vurnmap.js': os.path.join(module, 'vurnmap.js'),
              'vurnmap.wasm': os.path.join(module, 'vurnmap.wasm'),
              'map.txt': sample}
    for name, source in copies.items():
        shutil.copyfile(source, os.path.join(site, name))
    with open(os.path.join(sources, 'page.js')) as f:
        page = lean_script(f.read())
    with open(os.path.join(site, 'page.js'), 'w') as f:
        f.write(page)
    for name in ('page.js', 'vurnmap.js'):
        shorten_script(os.path.join(site, name), sources, node, emscripten)
    made = {'icon-192.png': png(192), 'icon-512.png': png(512), 'favicon.ico': ico(32)}
    manifest = {
        'name': 'VURN map maker', 'short_name': 'VURN maps', 'id': './', 'start_url': './',
        'scope': './', 'display': 'standalone', 'background_color': '#000000',
        'theme_color': '#0000aa', 'description': 'The level editor of the VURN labyrinth game',
        'icons': [{'src': 'icon-192.png', 'sizes': '192x192', 'type': 'image/png'},
                  {'src': 'icon-512.png', 'sizes': '512x512', 'type': 'image/png'}]}
    made['manifest.webmanifest'] = json.dumps(manifest, indent=1).encode()
    for name, data in made.items():
        with open(os.path.join(site, name), 'wb') as f:
            f.write(data)
    # The service worker's cache is named after the release and what it keeps.
    digest = hashlib.sha256(version.encode())
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), 'rb') as f:
            digest.update(name.encode() + b'\0' + f.read())
    with open(os.path.join(sources, 'sw.js')) as f:
        worker = lean_script(f.read()).replace('@RELEASE@', version + '-' + digest.hexdigest()[:16])
    with open(os.path.join(site, 'sw.js'), 'w') as f:
        f.write(worker)


if __name__ == '__main__':
    main()
