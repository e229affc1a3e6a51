#!/usr/bin/env python3
"""tessarin-convert, or the WebAssembly module, against Python's datetime and
zoneinfo reading the same tzdata: every zone of the database written as local
time at every change of offset from 1850 to 2100 (a second before, at and
after it) and at moments before and after; random moments written as local
time in random zones; local times read back around each zone's changes of
offset (the skipped and the repeated times among them); and RFC 3339 texts
with offsets and fractions.

Usage: zones_reference_test.py [--zoneinfo DIR] [--seed N] TESSARIN_CONVERT
       zones_reference_test.py [--zoneinfo DIR] [--seed N] --module NODE TESSARIN_MJS
DIR is the database that the program was built from or reads (by default
the system's); Python reads its zones from there too.
"""
import argparse
import json
import os
import random
import struct
import subprocess
import sys
import zoneinfo
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

arguments = argparse.ArgumentParser()
arguments.add_argument("--zoneinfo", default="/usr/share/zoneinfo")
arguments.add_argument("--seed", type=int, default=20261224)
arguments.add_argument("--module", metavar="NODE")
arguments.add_argument("program")
options = arguments.parse_args()
zoneinfo.reset_tzpath([options.zoneinfo])
rng = random.Random(options.seed)
failures = []
compared = {}
jobs = []  # (what, zone or None, key, inputs, expected)


def run_jobs():
    """The program's results of every job, a list of lines each."""
    if options.module:
        runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "tests",
                              "zone_jobs.mjs")
        listed = [{"zone": zone, "key": key, "inputs": inputs} for _, zone, key, inputs, _ in jobs]
        answer = subprocess.run([options.module, runner, options.program], input=json.dumps(listed),
                                capture_output=True, text=True, check=True)
        return json.loads(answer.stdout)
    results = []
    for _, zone, key, inputs, _ in jobs:
        args = (["-z", zone] if zone else []) + ["-t", key]
        answer = subprocess.run([options.program, *args], input="".join(x + "\n" for x in inputs),
                                capture_output=True, text=True, check=False)
        results.append(answer.stdout.split("\n")[: len(inputs)])
    return results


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


def transitions(zone):
    """The moments of a zone's changes of offset, Unix seconds, from the
    64-bit part of its TZif file (its rule after them is zoneinfo's too)."""
    with open(os.path.join(options.zoneinfo, zone), "rb") as tzif:
        data = tzif.read()
    def counts(at):
        return struct.unpack(">6l", data[at + 20:at + 44])
    isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt = counts(0)
    if data[4] < ord("2"):
        return []
    second = 44 + timecnt * 5 + typecnt * 6 + charcnt + leapcnt * 8 + isstdcnt + isutcnt
    timecnt = counts(second)[3]
    return list(struct.unpack(">%dq" % timecnt, data[second + 44:second + 44 + 8 * timecnt]))


epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
first = datetime(1, 1, 2, tzinfo=timezone.utc)
last = datetime(9999, 12, 30, tzinfo=timezone.utc)


def unix_moment(seconds):
    return epoch + timedelta(seconds=seconds)


# Every zone at every change from 1850 to 2100, and before and after.
with open(os.path.join(options.zoneinfo, "tzdata.zi")) as listing:
    database = sorted(line.split()[1] for line in listing if line.startswith("Z "))
from_1850 = int((datetime(1850, 1, 1, tzinfo=timezone.utc) - epoch).total_seconds())
to_2100 = int((datetime(2100, 1, 1, tzinfo=timezone.utc) - epoch).total_seconds())
to_9999 = int((last - epoch).total_seconds())
for zone in database:
    moments = sorted({t + step for t in transitions(zone) if from_1850 <= t < to_2100
                      for step in (-1, 0, 1)})
    moments += [rng.randrange(to_2100, to_9999) for _ in range(20)]
    moments += [rng.randrange(-62135510400, from_1850) for _ in range(10)]
    jobs.append(("changes in " + zone, zone, "l", ["U%d" % t for t in moments],
                 [local_text(unix_moment(t), zone, 0) for t in moments]))

zones = sorted(zoneinfo.available_timezones())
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
    jobs.append(("l6 in " + zone, zone, "l6", inputs, [local_text(m, zone, 6) for m in moments]))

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
    jobs.append(("local time in " + zone, None, "u", texts, expected))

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
jobs.append(("offsets", None, "u", texts, expected))

for (what, _, _, inputs, expected), got in zip(jobs, run_jobs()):
    kind = what.split(" in ")[0]
    compared[kind] = compared.get(kind, 0) + len(inputs)
    for given, mine, theirs in zip(inputs, got, expected):
        if mine != theirs:
            failures.append("%s: %r gives %r, Python %r" % (what, given, mine, theirs))

for failure in failures[:30]:
    print(failure)
print(", ".join("%d %s" % (count, kind) for kind, count in compared.items()) + " compared")
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
