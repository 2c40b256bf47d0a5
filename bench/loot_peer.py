#!/usr/bin/env python3
"""The loot-row text surgery written plainly with str.find and str.replace.

Usage: loot_peer.py PAGE [PAGE ...]
For every page prints: <path> <seconds per page> <rows per page>
"""
import sys
import time

LOOT_START = '"id":"loot"'
LOOT_END = '],"cols":['
ITEM_START = '{"id":'
ITEM_END = ',"n":"'
STEPS = [('{"', '('), ('id', None), ('":', ', '), ('"pct,', ''), ('"mia,', ''),
         ('"mxa,', ''), (',"n, "', '),'), ('-1', None)]


def blocks(text, start, end):
    out = []
    a = text.find(start)
    while a >= 0:
        b = text.find(end, a + len(start))
        if b < 0:
            break
        out.append(text[a:b + len(end)])
        a = text.find(start, b + len(end))
    return out


def rows_of(page, npc_id, zero):
    rows = []
    for section in blocks(page, LOOT_START, LOOT_END):
        for item in blocks(section, ITEM_START, ITEM_END):
            row = item
            for old, new in STEPS:
                if new is None:
                    new = npc_id if old == 'id' else zero
                row = row.replace(old, new)
            rows.append(row)
    return rows


def main():
    for path in sys.argv[1:]:
        with open(path, 'rb') as f:
            page = f.read().decode('latin-1')  # bytes as they are
        count = len(rows_of(page, '215644', '0.001'))
        runs = 0
        start = time.perf_counter()
        while True:
            rows_of(page, '215644', '0.001')
            runs += 1
            elapsed = time.perf_counter() - start
            if elapsed >= 1.0 and runs >= 3:
                break
        print(path, elapsed / runs, count)


if __name__ == '__main__':
    main()
