#!/usr/bin/python3
"""The page's figures in headless Chromium, as name=value lines for
bench/run-all: the size of what a first visit fetches (each file once,
gzip -9, the service worker's own fetches among them), the time from
navigation to the first frame and to the banner's last character, the
first frame after the module's fetch, and 400 keys typed ahead; with
README's figures of the page beside them, for bench/run-all to compare.

    bench/web-page.py SITE-FOLDER [WINDOW-BINARY]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'web'))
from browser import Browser, Server  # noqa: E402
from page_figures import fetched_names, first_visit_kb, gzip_size, readme_figures  # noqa: E402


def main():
    page_dir = sys.argv[1]
    if len(sys.argv) > 2 and os.path.exists(sys.argv[2]):
        print('web.window_gzip_kb=%.1f' % (gzip_size(sys.argv[2]) / 1024))

    server = Server(page_dir)
    browser = Browser(audio=True)
    try:
        browser.navigate(server.url)
        # The module fetched, compiled and its folder loaded behind the cover.
        browser.wait_for('vurnTest.ready')
        browser.wait_for('navigator.serviceWorker.ready.then(() => true)')
        fetched = fetched_names(server.requested)
        print('web.first_visit_files=%s' % ','.join(fetched))
        print('web.gzip_kb=%.1f' % first_visit_kb(page_dir, fetched))
        readme = readme_figures(os.path.join(HERE, '..', 'README.md'))
        for name, value in readme.items():
            if value is not None:
                print('web.readme_%s=%s' % (name, value))
        browser.start()
        browser.wait_for('vurnTest.tones.length >= 37')
        timing = browser.evaluate(
            '(() => { const wasm = performance.getEntriesByType("resource")'
            '.find(e => e.name.endsWith("vurnmap.wasm"));'
            ' return { fetched: wasm ? wasm.responseEnd : -1, first: vurnTest.firstFrameAt,'
            ' banner: vurnTest.bannerAt, clicked: vurnTest.startedAt,'
            ' released: vurnTest.releasedAt }; })()')
        # From the later of the module's fetch and the start that the click
        # gives once the browser has opened its audio.
        print('web.first_frame_after_fetch_ms=%.1f'
              % (timing['first'] - max(timing['fetched'], timing['released'])))
        print('web.audio_start_ms=%.1f' % (timing['released'] - timing['clicked']))
        print('web.navigation_to_first_frame_ms=%.1f' % timing['first'])
        print('web.navigation_to_banner_ms=%.1f' % timing['banner'])
        browser.key('Enter', 'Enter')
        browser.wait_for('document.title.startsWith("VURN map maker - map.txt")')
        browser.wait_for('vurnTest.idle')
        # 400 arrow keys typed ahead in one task: the time until the program
        # waits again, and the frames presented meanwhile.
        keys = browser.evaluate('''new Promise((resolve) => {
            const frames = vurnTest.frames, start = performance.now();
            for (let i = 0; i < 400; ++i) {
              const key = i % 2 ? 'ArrowLeft' : 'ArrowRight';
              window.dispatchEvent(new KeyboardEvent('keydown', { key, code: key }));
            }
            vurnTest.onWait = () => {
              vurnTest.onWait = null;
              resolve({ ms: performance.now() - start, frames: vurnTest.frames - frames });
            };
          })''')
        print('web.keys400_ms=%.2f' % keys['ms'])
        print('web.keys400_frames=%d' % keys['frames'])
    finally:
        browser.close()
        server.close()


if __name__ == '__main__':
    main()
