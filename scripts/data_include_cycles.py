#!/usr/bin/env python3
"""Finds include cycles in data/: between its files (a .cpp with its .h are one)
and between its rooms (the folders under data/). Prints each cycle; exits 1 when
there is one.   scripts/data_include_cycles.py [repository folder]"""
import pathlib, re, sys

repo = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
include = re.compile(r'^\s*#\s*include\s+"(data/[^"]+)"', re.M)


def unit(path):  # "data/session/connection.h" -> "data/session/connection"
    return str(path).rsplit(".", 1)[0]


def room(name):  # "data/session/connection" -> "data/session"
    return name.rsplit("/", 1)[0]


def cycles(edges):
    """The strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v), on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while not part or part[-1] != v:
                part.append(stack.pop()), on.discard(part[-1])
            if len(part) > 1:
                found.append(sorted(part))

    for v in list(edges):
        if v not in index:
            visit(v)
    return found


files, rooms = {}, {}
for path in sorted((repo / "data").rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    source = unit(path.relative_to(repo))
    for target in include.findall(path.read_text(errors="replace")):
        target = unit(target)
        if target != source:
            files.setdefault(source, set()).add(target)
            if room(target) != room(source):
                rooms.setdefault(room(source), set()).add(room(target))
bad = [("files", c) for c in cycles(files)] + [("rooms", c) for c in cycles(rooms)]
for kind, cycle in bad:
    print(f"cycle of {kind}: " + " <-> ".join(cycle))
print(f"{len(files)} files and {len(rooms)} rooms with includes in data/: {len(bad)} cycles")
sys.exit(1 if bad else 0)
