#!/usr/bin/env python3
"""tessarin-convert's reading of counts against exact rational arithmetic:
random counts of every machine count and Unix unit, whole and with up to 14
decimals, positive and below zero, from 1900 to 9999, each read and written
as NTP time, whose 8.8 hexadecimal digits are the moment's 2^-32 s exactly.
The moment of a count is the later 2^-32 s where the count falls between two
(rounded up after its epoch, towards its epoch before it: both are the
ceiling), so the expected text is the ceiling of (count * tick + epoch) *
2^32 in Python's Fraction.

Usage: counts_reference_test.py [--seed N] [--count N] TESSARIN_CONVERT
"""
import argparse
import math
import random
import subprocess
import sys
from datetime import datetime, timezone
from fractions import Fraction

arguments = argparse.ArgumentParser()
arguments.add_argument("--seed", type=int, default=20270103)
arguments.add_argument("--count", type=int, default=3000)
arguments.add_argument("program")
options = arguments.parse_args()
rng = random.Random(options.seed)

NTP_ZERO = datetime(1900, 1, 1, tzinfo=timezone.utc)


def seconds_after_1900(year, month, day):
    return int((datetime(year, month, day, tzinfo=timezone.utc) - NTP_ZERO).total_seconds())


# Each count: how its text is made from the count's digits, its zero in
# seconds after 1900, its tick in seconds, and whether it takes decimals and
# hexadecimal digits.
COUNTS = [
    ("U{}ms", seconds_after_1900(1970, 1, 1), Fraction(1, 1000), True, False),
    ("U{}us", seconds_after_1900(1970, 1, 1), Fraction(1, 10**6), True, False),
    ("U{}ns", seconds_after_1900(1970, 1, 1), Fraction(1, 10**9), True, False),
    ("@{}", seconds_after_1900(1970, 1, 1), Fraction(1), True, False),
    ("filetime:{}", seconds_after_1900(1601, 1, 1), Fraction(1, 10**7), False, True),
    ("ticks:{}", seconds_after_1900(1, 1, 1), Fraction(1, 10**7), False, False),
    ("excel:{}", seconds_after_1900(1899, 12, 30), Fraction(86400), True, False),
    ("excel1904:{}", seconds_after_1900(1904, 1, 1), Fraction(86400), True, False),
    ("cocoa:{}", seconds_after_1900(2001, 1, 1), Fraction(1), True, False),
    ("webkit:{}", seconds_after_1900(1601, 1, 1), Fraction(1, 10**6), False, False),
    ("ntp:{}", 0, Fraction(1), True, False),
]
# Excel's 1900 system counts a day that never was: serials from 61 on only.
FIRST = seconds_after_1900(1900, 3, 2)
LAST = seconds_after_1900(9999, 12, 31)


def ntp_text(units):
    return "ntp:0x{:08x}.{:08x}".format(units >> 32, units & 0xFFFFFFFF)


cases = []  # (text, expected)
for form, zero, tick, decimals, hexadecimal in COUNTS:
    lowest = math.ceil((FIRST - zero) / tick)
    highest = math.floor((LAST - zero) / tick)
    for _ in range(options.count):
        whole = rng.randint(lowest, highest - 1)
        value = Fraction(whole)
        digits = ""
        if decimals and rng.random() < 0.8:
            places = rng.choice([1, 2, 3, 6, 7, 8, 9, 9, 10, 12, 14])
            digits = "".join(rng.choice("0123456789") for _ in range(places))
            part = Fraction(int(digits), 10**places)
            # The decimals of a count below zero go further below it.
            value += part if whole >= 0 else -part
        sign = "-" if whole < 0 else ""
        if hexadecimal and whole >= 0 and rng.random() < 0.3:
            number = "0x{:x}".format(whole)
        else:
            number = sign + str(abs(whole)) + ("." + digits if digits else "")
        moment = zero + value * tick  # seconds after 1900
        if not FIRST <= moment < LAST:
            continue
        cases.append((form.format(number), ntp_text(math.ceil(moment * 2**32))))
# The edges of the 64-bit paths: counts about 2^64 and the largest fraction
# digits that 64 bits hold, in the finest units.
for form, zero, tick, decimals, hexadecimal in COUNTS[:3]:
    for whole in (2**64 - 1, 2**64, 2**64 + 1, 2**63, -(2**31)):
        for digits in ("", "999999999", "9999999999", "000000001", "5"):
            part = Fraction(int(digits), 10**len(digits)) if digits else 0
            value = whole + part if whole >= 0 else whole - part
            moment = zero + value * tick
            if FIRST <= moment < LAST:
                cases.append((form.format(str(whole) + ("." + digits if digits else "")),
                              ntp_text(math.ceil(moment * 2**32))))

# NTP's hexadecimal seconds and 2^-32 s, in either case and with fewer
# digits: exact, so each reads to the same 8.8 digits.
for _ in range(options.count):
    seconds, fraction = rng.randrange(0x100000000 * 64), rng.getrandbits(32)
    places = rng.randint(1, 8)
    digits = "{:08x}".format(fraction)[:places]
    text = "ntp:0x{:x}.{}".format(seconds, digits)
    if rng.random() < 0.5:
        text = text.upper().replace("NTP:0X", "ntp:0x")
    units = seconds << 32 | int(digits, 16) << (4 * (8 - places))
    if units < (LAST << 32):
        cases.append((text, ntp_text(units)))

result = subprocess.run([options.program, "-t", "ntp"], input="\n".join(t for t, _ in cases) + "\n",
                        capture_output=True, text=True)
answers = result.stdout.split("\n")[:-1]
if len(answers) != len(cases):
    sys.exit(f"{len(answers)} lines for {len(cases)} counts; standard error: {result.stderr[:400]}")
failures = [(text, expected, got) for (text, expected), got in zip(cases, answers) if got != expected]
for text, expected, got in failures[:20]:
    print(f"{text}: {got!r}, expected {expected}")
print(f"{len(cases)} counts, {len(failures)} wrong")
sys.exit(1 if failures or result.returncode != 0 else 0)
