#!/usr/bin/env python3
"""The batch walk as a user would script it: Python's http.client on one
kept-alive connection and a regular expression over the loot data.

Usage: batch_peer.py BASE_URL LIST [ZERO]
BASE_URL ends in /npc/; LIST holds one /ID entry a line. Prints one
"(npc, item, chance, min, max)," row a line, the rows of every page in order;
a chance of -1 becomes ZERO (default 0.001).
"""
import http.client
import re
import sys
import urllib.parse

LOOT = re.compile(r'"id":"loot".*?"data":\[(.*?)\],"cols":\[', re.S)
ITEM = re.compile(r'\{"id":(-?\d+),"pct":(-?[\d.]+),"mia":(-?\d+),"mxa":(-?\d+)')


def main():
    base = urllib.parse.urlsplit(sys.argv[1])
    zero = sys.argv[3] if len(sys.argv) > 3 else '0.001'
    with open(sys.argv[2]) as f:
        ids = [line.strip()[1:] for line in f if line.strip()]
    conn = http.client.HTTPConnection(base.hostname, base.port)
    out = []
    for npc in ids:
        conn.request('GET', base.path + npc)
        page = conn.getresponse().read().decode('latin-1')
        for data in LOOT.findall(page):
            for item, pct, mia, mxa in ITEM.findall(data):
                out.append('(%s, %s, %s, %s, %s),' % (npc, item, zero if pct == '-1' else pct, mia, mxa))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
