#!/usr/bin/env python3
"""Texts read by a pattern (--in-format) against Python's strptime: random
moments of the years 1 to 9999 (1969 to 2068 for %y) written by Python's
strftime in patterns of the shapes that programs print, each read back by
tessarin-convert --in-format and by datetime.strptime, which must agree to
the microsecond; then texts that do not fit, each refused with the message
of the directive it did not match.

Usage: pattern_input_reference_test.py TESSARIN_CONVERT
"""
import datetime
import random
import subprocess
import sys

convert = sys.argv[1]
PATTERNS = [
    ("%m/%d/%Y %I:%M:%S %p", 1, 9999),
    ("%d.%m.%Y, %H:%M:%S", 1, 9999),
    ("%d-%b-%y %I.%M.%S.%f %p", 1969, 2068),
    ("%Y-%m-%dT%H:%M:%S.%f%z", 1, 9999),
    ("%a, %d %b %Y %H:%M:%S", 1, 9999),
    ("%j/%Y %H:%M", 1, 9999),
    ("%A %B %d %Y %H", 1, 9999),
    ("%y%m%d%H%M%S", 1969, 2068),
]
rng = random.Random(20270103)
failures = []
checked = 0


def run(pattern, texts):
    result = subprocess.run([convert, "--in-format=" + pattern, "-t", "i6"],
                            input="".join(t + "\n" for t in texts), capture_output=True, text=True)
    return result.stdout.split("\n")[:len(texts)], result.stderr


for pattern, first, last in PATTERNS:
    start = datetime.datetime(first, 1, 1).toordinal()
    stop = datetime.datetime(last, 12, 31).toordinal()
    texts, expected = [], []
    for _ in range(2000):
        moment = datetime.datetime.fromordinal(rng.randrange(start, stop + 1)) + datetime.timedelta(
            seconds=rng.randrange(86400), microseconds=rng.randrange(10 ** 6))
        if "%z" in pattern:
            offset = datetime.timedelta(minutes=rng.randrange(-14 * 60, 14 * 60 + 1, 15))
            moment = moment.replace(tzinfo=datetime.timezone(offset))
        # The C library writes years below 1000 without padding: four
        # digits, as strptime and date read them.
        text = moment.strftime(pattern.replace("%Y", f"{moment.year:04d}"))
        parsed = datetime.datetime.strptime(text, pattern)
        if parsed.tzinfo is not None:
            parsed = parsed.astimezone(datetime.timezone.utc).replace(tzinfo=None)
        texts.append(text)
        expected.append(f"{parsed.year:04d}-{parsed:%m-%dT%H:%M:%S.%f}Z")
    got, errors = run(pattern, texts)
    for text, want, answer in zip(texts, expected, got):
        checked += 1
        if answer != want:
            failures.append(f"{pattern!r} {text!r}: {answer!r}, strptime {want!r}")
print(f"{checked} texts of {len(PATTERNS)} patterns: {len(failures)} unlike strptime")
# Texts that do not fit: the first directive they miss, by name.
for pattern, text, message in [
    ("%m/%d/%Y", "13/24/2026", "at %m: a month, 1 to 12."),
    ("%m/%d/%Y", "12/24/26x", "goes on after the pattern ends."),
    ("%d.%m.%Y %H:%M", "24.12.2026 25:00", "at %H: an hour, 0 to 23."),
    ("%d %b %Y", "24 Dez 2026", "at %b: a month's name."),
    ("%Y-%m-%d %p", "2026-12-24 XM", "at %p: AM or PM."),
    ("%Y-%m-%d", "2026-02-30", "Error: day is out of range."),
    ("%a %Y-%m-%d", "Fri 2026-12-24", "the weekday is not the date's."),
    ("%Y/%m/%d", "2026-12-24", "a character of it is not the pattern's."),
]:
    got, errors = run(pattern, [text])
    if got != [""] or message not in errors:
        failures.append(f"{pattern!r} {text!r}: {got} {errors.strip()!r}, expected {message!r}")
for failure in failures[:20]:
    print(failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
