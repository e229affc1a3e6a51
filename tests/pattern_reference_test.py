#!/usr/bin/env python3
"""Patterns of one's own (-t +PATTERN) against GNU date itself: every
directive, over a few thousand random moments of the years 1 to 9999 with
their nanoseconds, in zones with summer time, with half hours, with
quarter hours and southern summers, each pattern written by date -f in the
zone (TZ) and by tessarin-convert -z; and a key with its own zone
(+PATTERN@ZONE, l@ZONE) as the same in -z.

Usage: pattern_reference_test.py TESSARIN_CONVERT DATE
"""
import os
import random
import subprocess
import sys

convert, date = sys.argv[1:3]
PATTERNS = [
    "%Y-%m-%d %H:%M:%S %j %a %A %u %w",
    "%b %B %e %-d %_H %k %I %l %p %P %h",
    "%z %:z %::z %Z %s",
    "%V %G %g %U %W %C %y",
    "%N %3N %9N %1N",
    "%F %T %D %R %r",
    "%c %x",
    "%X %% %-m/%-d %_m %0e %^a %^b",
]
ZONES = ["UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe",
         "America/Sao_Paulo", "Asia/Kathmandu", "Pacific/Chatham"]
rng = random.Random(20270103)
# 0001-01-02 to 9999-12-30, so that the local years of every zone are 1 to
# 9999 (beyond them date writes a year of five digits without its sign).
first, last = -62135596800 + 86400, 253402300799 - 86400
seconds = [rng.randrange(first, last) for _ in range(1500)]
seconds += [0, first, last, 1798084862, 1782270062, 951782400, 1483228799]  # ends, summer, a 29 February
nanoseconds = [rng.randrange(10 ** 9) for _ in seconds]
failures = []
checked = 0
for zone in ZONES:
    environment = dict(os.environ, TZ=zone, LC_ALL="C")
    gnu_input = "".join(f"@{s}.{n:09d}\n" for s, n in zip(seconds, nanoseconds))
    our_input = "".join(f"U{s}.{n:09d}\n" for s, n in zip(seconds, nanoseconds))
    for pattern in PATTERNS:
        expected = subprocess.run([date, "-f", "-", "+" + pattern], input=gnu_input, capture_output=True,
                                  text=True, env=environment, check=True).stdout.split("\n")[:-1]
        got = subprocess.run([convert, "-z", zone, "-t", "+" + pattern], input=our_input,
                             capture_output=True, text=True).stdout.split("\n")[:-1]
        own_zone = subprocess.run([convert, "-z", "UTC", "-t", f"+{pattern}@{zone}"], input=our_input,
                                  capture_output=True, text=True).stdout.split("\n")[:-1]
        for s, want, ours, own in zip(seconds, expected, got, own_zone):
            checked += 1
            if ours != want or own != want:
                failures.append(f"{zone} {pattern!r} @{s}: {ours!r} ({own!r} by its own zone), date {want!r}")
        if len(got) != len(expected):
            failures.append(f"{zone} {pattern!r}: {len(got)} lines for {len(expected)}")
    # l@ZONE is l in -z ZONE.
    alone = subprocess.run([convert, "-z", zone, "-t", "l3"], input=our_input, capture_output=True,
                           text=True).stdout
    keyed = subprocess.run([convert, "-t", f"l3@{zone}"], input=our_input, capture_output=True, text=True).stdout
    if alone != keyed:
        failures.append(f"l3@{zone} differs from -z {zone} -t l3")
for failure in failures[:20]:
    print(failure)
print(f"{checked} texts of {len(PATTERNS)} patterns in {len(ZONES)} zones: {len(failures)} unlike date")
sys.exit(1 if failures else 0)
