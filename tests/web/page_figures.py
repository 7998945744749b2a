"""The page's figures, as the first visit measures them and as README.md
states them, for the browser suite and bench/web-page.py alike."""
import gzip
import os
import re


def gzip_size(path):
    with open(path, 'rb') as f:
        return len(gzip.compress(f.read(), 9))


def first_visit_kb(site, fetched):
    """The files a first visit fetched (site paths), each once, gzip -9, in KB."""
    return sum(gzip_size(os.path.join(site, n)) for n in fetched
               if os.path.isfile(os.path.join(site, n))) / 1024


def fetched_names(requested):
    return sorted({p.split('?')[0].lstrip('/') or 'index.html' for p in requested})


# README's sentence on the page: "A first visit fetches N KB gzip -9 in all
# (... the first frame: M ms here)".
README_SIZE = re.compile(r'A first visit fetches\s+([0-9]+(?:\.[0-9]+)?)\s+KB\s+gzip\s+-9')
# How far README's size may lag the measure in the browser suite; bench/run-all
# holds it to 0.5 KB.
README_SIZE_SLACK_KB = 3.0
README_FRAME = re.compile(r'the first\s+frame:\s+([0-9]+)\s+ms\s+here')


def readme_figures(readme):
    """README's page figures: {'gzip_kb': N, 'first_frame_ms': M}, each None if absent."""
    with open(readme, encoding='utf-8') as f:
        text = f.read()
    size, frame = README_SIZE.search(text), README_FRAME.search(text)
    return {'gzip_kb': float(size.group(1)) if size else None,
            'first_frame_ms': int(frame.group(1)) if frame else None}
