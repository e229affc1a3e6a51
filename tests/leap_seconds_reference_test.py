#!/usr/bin/env python3
"""GPS time and TAI against the tz database's leap-seconds.list read here on
its own: random UTC moments from 1972 to 2030 written as GPS seconds, GPS
weeks and TAI by tessarin-convert, each against Python's datetime plus the
list's offset; those texts read back to their moment; and every TAI second
around each leap second of the list, the leap second itself read as the last
second of its UTC day.

Usage: leap_seconds_reference_test.py TESSARIN_CONVERT LEAP_SECONDS_LIST
"""
import datetime
import random
import subprocess
import sys

convert, listing = sys.argv[1:3]
NTP = datetime.datetime(1900, 1, 1)
GPS_ZERO = datetime.datetime(1980, 1, 6)
leaps = []  # (UTC start, TAI - UTC)
for line in open(listing):
    if line.strip() and not line.startswith("#"):
        ntp, offset = line.split()[:2]
        leaps.append((NTP + datetime.timedelta(seconds=int(ntp)), int(offset)))
failures = []


def offset_at(utc):
    return [offset for start, offset in leaps if start <= utc][-1]


def run(key, texts):
    result = subprocess.run([convert, "-t", key], input="".join(t + "\n" for t in texts), capture_output=True,
                            text=True)
    return result.stdout.split("\n")[:len(texts)]


rng = random.Random(20270103)
moments = [datetime.datetime(1972, 1, 1) + datetime.timedelta(seconds=rng.randrange(58 * 365 * 86400))
           for _ in range(3000)]
texts = [m.isoformat() + "Z" for m in moments]
gps, weeks, tai = run("gps", texts), run("gps-week", texts), run("tai", texts)
for moment, text, g, w, t in zip(moments, texts, gps, weeks, tai):
    offset = offset_at(moment)
    seconds = int((moment - GPS_ZERO).total_seconds()) + offset - 19
    expected = (f"gps:{seconds}", f"gps:{seconds // 604800}:{seconds % 604800}",
                (moment + datetime.timedelta(seconds=offset)).isoformat() + " TAI")
    if (g, w, t) != expected:
        failures.append(f"{text}: {(g, w, t)}, expected {expected}")
for key, written in (("gps", gps), ("gps-week", weeks), ("tai", tai)):
    back = run("i", written)
    wrong = [(w, b, t) for w, b, t in zip(written, back, texts) if b != t]
    failures += [f"{w}: read as {b}, written from {t}" for w, b, t in wrong[:5]]
    print(f"{len(written)} {key} texts: {len(wrong)} read back otherwise")
# Around each leap second: TAI seconds from 2 before to 2 after.
around, expected = [], []
for (start, offset), (_, previous) in zip(leaps[1:], leaps):
    for step in range(-2, 3):
        tai_second = start + datetime.timedelta(seconds=previous + step)
        utc = tai_second - datetime.timedelta(seconds=previous if step < 0 else offset)
        if 0 <= step < offset - previous:  # within the leap second: 23:59:59 of UTC's day
            utc = start - datetime.timedelta(seconds=1)
        around.append(tai_second.isoformat() + ".5 TAI")
        expected.append(utc.isoformat() + ".5Z")
got = run("i1", around)
wrong = [(a, g, e) for a, g, e in zip(around, got, expected) if g != e]
failures += [f"{a}: {g}, expected {e}" for a, g, e in wrong[:5]]
print(f"{len(around)} TAI seconds about {len(leaps) - 1} leap seconds: {len(wrong)} unlike the list")
for failure in failures[:20]:
    print(failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
