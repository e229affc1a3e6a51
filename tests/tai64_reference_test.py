#!/usr/bin/env python3
"""TAI64N labels against daemontools itself: lines stamped by tai64n, and
labels of random moments from 1970 to 2105, each read by tai64nlocal (in
UTC) and by tessarin-convert, alone and found by --scan at the start of a
log line; and every label that tessarin-convert writes, read back by
tai64nlocal to the same nanosecond.

Usage: tai64_reference_test.py TESSARIN_CONVERT TAI64N TAI64NLOCAL
"""
import os
import random
import subprocess
import sys

convert, tai64n, tai64nlocal = sys.argv[1:4]
utc = dict(os.environ, TZ="UTC")
failures = []


def local(lines):
    """tai64nlocal's lines, its "YYYY-MM-DD HH:MM:SS.nnnnnnnnn" in UTC made
    RFC 3339's, as tessarin-convert -t i9 writes it."""
    out = subprocess.run([tai64nlocal], input="".join(line + "\n" for line in lines), capture_output=True,
                         text=True, env=utc, check=True).stdout.split("\n")[:-1]
    return [line[:10] + "T" + line[11:29] + "Z" + line[29:] for line in out]


def tessarin(arguments, lines):
    return subprocess.run([convert, *arguments], input="".join(line + "\n" for line in lines),
                          capture_output=True, text=True).stdout.split("\n")[:-1]


# Lines stamped by tai64n now.
stamped = subprocess.run([tai64n], input="".join(f"line {i}\n" for i in range(200)), capture_output=True,
                         text=True, check=True).stdout.split("\n")[:-1]
# Labels of random moments, as tai64n would stamp them.
rng = random.Random(20270103)
labels = []
for _ in range(5000):
    seconds, nanoseconds = rng.randrange(0, 4260000000), rng.randrange(10 ** 9)
    labels.append(f"@{(1 << 62) + 10 + seconds:016x}{nanoseconds:08x}")
for name, lines in (("stamped by tai64n", stamped), ("random labels", [f"{label} x" for label in labels])):
    expected = local(lines)
    scanned = tessarin(["--scan", "-t", "i9"], lines)
    alone = tessarin(["-t", "i9"], [line.split(" ")[0] for line in lines])
    for line, want, got, one in zip(lines, expected, scanned, alone):
        if got != want or one != want.split(" ")[0]:
            failures.append(f"{name}: {line!r}: --scan {got!r}, alone {one!r}, tai64nlocal {want!r}")
    print(f"{len(lines)} lines {name}: {sum(1 for f in failures if f.startswith(name))} unlike tai64nlocal")
# What tessarin-convert writes, read back by tai64nlocal.
moments = [f"U{rng.randrange(0, 4260000000)}.{rng.randrange(10 ** 9):09d}" for _ in range(2000)]
written = tessarin(["-t", "tai64n"], moments)
read_back = local(written)
exact = tessarin(["-t", "i9"], moments)
wrong = [(m, w, b) for m, w, b, e in zip(moments, written, read_back, exact) if b != e]
failures += [f"{m}: written {w}, tai64nlocal reads {b}" for m, w, b in wrong[:5]]
print(f"{len(moments)} labels written: {len(wrong)} read otherwise by tai64nlocal")
for failure in failures[:20]:
    print(failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
