#!/usr/bin/env python3
"""Fails when the modules of src/ include each other in a circle.

A module is a header with its source (pc/Surface.h and pc/Surface.cpp); a
module includes another when either of its files names the other's header.
Each circle found is printed as one line, its modules in order.
"""
import collections
import os
import re
import sys

root = os.path.join(sys.argv[1] if len(sys.argv) > 1 else '.', 'src')
edges = collections.defaultdict(set)
for folder, _, names in os.walk(root):
    for name in names:
        if not name.endswith(('.h', '.cpp')):
            continue
        path = os.path.join(folder, name)
        module = os.path.splitext(os.path.relpath(path, root))[0]
        with open(path, encoding='utf-8', errors='replace') as f:
            for included in re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M):
                other = os.path.splitext(included)[0]
                if other != module:
                    edges[module].add(other)

# Tarjan's strongly connected components, without recursion.
index, low, on_stack, stack, circles = {}, {}, set(), [], []
for start in sorted(edges):
    if start in index:
        continue
    work = [(start, iter(sorted(edges[start])))]
    index[start] = low[start] = len(index)
    stack.append(start)
    on_stack.add(start)
    while work:
        node, children = work[-1]
        child = next(children, None)
        if child is not None:
            if child not in index:
                index[child] = low[child] = len(index)
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(edges.get(child, ())))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])
            continue
        work.pop()
        if work:
            low[work[-1][0]] = min(low[work[-1][0]], low[node])
        if low[node] == index[node]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == node:
                    break
            if len(members) > 1:
                circles.append(sorted(members))

for circle in circles:
    print('modules that include each other: ' + ' -> '.join(circle))
sys.exit(1 if circles else 0)
