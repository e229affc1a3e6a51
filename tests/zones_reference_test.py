#!/usr/bin/env python3
"""tessarin-convert against Python's datetime and zoneinfo, which read the
same tzdata: random moments written as local time in random zones, local
times read back around each zone's changes of offset (the skipped and the
repeated times among them), and RFC 3339 texts with offsets and fractions.

Usage: zones_reference_test.py TESSARIN_CONVERT [SEED]
"""
import random
import subprocess
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo, available_timezones

program = sys.argv[1]
seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261224
rng = random.Random(seed)
failures = []
compared = {}


def convert(args, lines):
    answer = subprocess.run([program, *args], input="".join(line + "\n" for line in lines),
                            capture_output=True, text=True, check=False)
    return answer.stdout.split("\n")[: len(lines)]


def clock(moment, between="T"):
    # strftime writes years below 1000 without their zeros.
    return "%04d-%02d-%02d%s%02d:%02d:%02d" % (moment.year, moment.month, moment.day, between,
                                              moment.hour, moment.minute, moment.second)


def offset_text(offset):
    total = int(offset.total_seconds())
    sign = "-" if total < 0 else "+"
    total = abs(total)
    text = "%s%02d:%02d" % (sign, total // 3600, total // 60 % 60)
    return text + (":%02d" % (total % 60) if total % 60 else "")


def local_text(moment, zone, digits):
    local = moment.astimezone(ZoneInfo(zone))
    text = clock(local)
    if digits:
        text += "." + ("%06d" % local.microsecond)[:digits]
    return text + offset_text(local.utcoffset())


def compare(what, inputs, got, expected):
    kind = what.split(" in ")[0]
    compared[kind] = compared.get(kind, 0) + len(inputs)
    for given, mine, theirs in zip(inputs, got, expected):
        if mine != theirs:
            failures.append("%s: %r gives %r, Python %r" % (what, given, mine, theirs))


zones = sorted(available_timezones())
chosen = rng.sample(zones, 60) + ["Europe/Berlin", "America/New_York", "Pacific/Apia",
                                  "Australia/Lord_Howe", "Asia/Kathmandu", "Europe/Dublin"]
epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
first = datetime(1, 1, 2, tzinfo=timezone.utc)
last = datetime(9999, 12, 30, tzinfo=timezone.utc)

for zone in chosen:
    # Moments of years 1 to 9999 with microseconds, given in UTC.
    moments = [first + timedelta(microseconds=rng.randrange(int((last - first).total_seconds() * 1e6)))
               for _ in range(60)]
    moments += [datetime(rng.randrange(1800, 2100), 1, 1, tzinfo=timezone.utc)
                + timedelta(seconds=rng.randrange(366 * 86400)) for _ in range(60)]
    inputs = [clock(m) + ".%06dZ" % m.microsecond for m in moments]
    compare("l6 in " + zone, inputs, convert(["-z", zone, "-t", "l6"], inputs),
            [local_text(m, zone, 6) for m in moments])

    # Local times around each change of offset in a few years, read as the
    # zone's: Python's fold=0 is the earlier of a repeated time, and in a
    # gap the offset before it, which is the later moment.
    info = ZoneInfo(zone)
    texts, expected = [], []
    for year in rng.sample(range(1850, 2040), 3):
        day = datetime(year, 1, 1, tzinfo=timezone.utc)
        for _ in range(366):
            after = day + timedelta(days=1)
            if day.astimezone(info).utcoffset() != after.astimezone(info).utcoffset():
                low, high = day, after
                while high - low > timedelta(seconds=1):
                    middle = low + (high - low) / 2
                    if middle.astimezone(info).utcoffset() == day.astimezone(info).utcoffset():
                        low = middle
                    else:
                        high = middle
                wall = (high + high.astimezone(info).utcoffset()).replace(tzinfo=None)
                for minutes in range(-150, 151, 15):
                    local = wall + timedelta(minutes=minutes)
                    text = clock(local)
                    texts.append(text + "[" + zone + "]")
                    stamp = local.replace(tzinfo=info).timestamp()
                    expected.append("U%d" % int(stamp // 1))
            day = after
    compare("local time in " + zone, texts, convert(["-t", "u"], texts), expected)

# RFC 3339 and ISO 8601 texts with offsets, read.
texts, expected = [], []
for _ in range(2000):
    moment = first + timedelta(seconds=rng.randrange(int((last - first).total_seconds())))
    minutes = rng.randrange(-23 * 60 - 59, 23 * 60 + 60)
    offset = timedelta(minutes=minutes)
    shown = moment.astimezone(timezone(offset))
    if not 1 <= shown.year <= 9999:
        continue
    text = clock(shown, rng.choice("T t"))
    sign = "-" if minutes < 0 else "+"
    text += rng.choice(["%s%02d:%02d", "%s%02d%02d"]) % (sign, abs(minutes) // 60, abs(minutes) % 60)
    texts.append(text)
    expected.append("U%d" % ((moment - epoch) // timedelta(seconds=1)))
compare("offsets", texts, convert(["-t", "u"], texts), expected)

for failure in failures[:30]:
    print(failure)
print(", ".join("%d %s" % (count, kind) for kind, count in compared.items()) + " compared")
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
