#!/usr/bin/env python3
"""tessarin-convert's identifiers against Python: random UUIDs of versions
1, 6 and 7 (versions 1 by Python's uuid module, whose .time is the 60-bit
count), ULIDs, ObjectIds and KSUIDs over their whole range, each read to the
moment it holds (written with nine digits of a second, exact for 100 ns and
ms), and random moments written as each identifier's smallest of the tick.
The identifiers' texts are made here with Python's own integers and
base 32 and base 62, independently of the engine's arithmetic.

Usage: identifiers_reference_test.py [--seed N] [--count N] TESSARIN_CONVERT
"""
import argparse
import random
import subprocess
import sys
import uuid
from datetime import datetime, timedelta, timezone

arguments = argparse.ArgumentParser()
arguments.add_argument("--seed", type=int, default=20270103)
arguments.add_argument("--count", type=int, default=2000)
arguments.add_argument("program")
options = arguments.parse_args()
rng = random.Random(options.seed)

UNIX = datetime(1970, 1, 1, tzinfo=timezone.utc)
GREGORIAN_REFORM = datetime(1582, 10, 15, tzinfo=timezone.utc)
KSUID_EPOCH = 1400000000
CROCKFORD = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
BASE62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def rfc3339_ns(start, ns):
    """start + ns nanoseconds as -t i9 writes it (years 1 to 9999)."""
    moment = start + timedelta(microseconds=ns // 1000)
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + "%06d%03d" % (moment.microsecond, ns % 1000) + "Z"


def digits(number, alphabet, count):
    text = ""
    for _ in range(count):
        number, digit = divmod(number, len(alphabet))
        text = alphabet[digit] + text
    assert number == 0
    return text


reads = []  # (text, expected -t i9)
for _ in range(options.count):
    # Version 1 by Python's uuid module: its time is the 60-bit count.
    v1 = uuid.UUID(fields=(rng.getrandbits(32), rng.getrandbits(16), 0x1000 | rng.getrandbits(12),
                           0x80 | rng.getrandbits(6), rng.getrandbits(8), rng.getrandbits(48)))
    reads.append((str(v1), rfc3339_ns(GREGORIAN_REFORM, v1.time * 100)))  # 60 bits: before 5237
    # Version 6: the same count, its high bits first.
    ticks = rng.getrandbits(56)  # within years 1 to 9999
    v6 = uuid.UUID(int=(ticks >> 12) << 80 | 0x6 << 76 | (ticks & 0xFFF) << 64 | 0b10 << 62
                   | rng.getrandbits(62))
    reads.append((str(v6).upper() if rng.random() < 0.3 else str(v6), rfc3339_ns(GREGORIAN_REFORM, ticks * 100)))
    # Version 7: 48 bits of Unix milliseconds.
    ms = rng.randrange(0, 253402300800000)
    v7 = uuid.UUID(int=ms << 80 | 0x7 << 76 | rng.getrandbits(12) << 64 | 0b10 << 62 | rng.getrandbits(62))
    reads.append((str(v7), rfc3339_ns(UNIX, ms * 10**6)))
    # ULID: the same milliseconds in ten base-32 digits, 80 random bits after.
    ulid = digits(ms << 80 | rng.getrandbits(80), CROCKFORD, 26)
    reads.append((ulid.lower() if rng.random() < 0.3 else ulid, rfc3339_ns(UNIX, ms * 10**6)))
    # ObjectId: 32 bits of Unix seconds, then counters.
    seconds = rng.getrandbits(32)
    reads.append(("%08x%016x" % (seconds, rng.getrandbits(64)), rfc3339_ns(UNIX, seconds * 10**9)))
    # KSUID: 32 bits of seconds after 1400000000, then 128 random bits.
    seconds = rng.getrandbits(32)
    ksuid = digits(seconds << 128 | rng.getrandbits(128), BASE62, 27)
    reads.append((ksuid, rfc3339_ns(UNIX, (KSUID_EPOCH + seconds) * 10**9)))
# The largest KSUID, and one past it.
reads.append(("aWgEPTl1tmebfsQzFP4bxwgy80V", rfc3339_ns(UNIX, (KSUID_EPOCH + 2**32 - 1) * 10**9)))

writes = {key: [] for key in ("uuid7", "uuid1", "uuid6", "ulid", "objectid", "ksuid")}
for _ in range(options.count):
    ms = rng.randrange(0, 253402300800000)
    writes["uuid7"].append(("U%d.%03dms" % divmod(ms * 1000 + rng.randrange(1000), 1000),
                            str(uuid.UUID(int=ms << 80 | 0x7 << 76 | 0b10 << 62))))
    writes["ulid"].append(("U%dms" % ms, digits(ms << 80, CROCKFORD, 26)))
    ticks = rng.getrandbits(56)
    fields = (ticks & 0xFFFFFFFF, (ticks >> 32) & 0xFFFF, 0x1000 | (ticks >> 48), 0x80, 0, 0)
    unix_ns = ticks * 100 - (UNIX - GREGORIAN_REFORM) // timedelta(microseconds=1) * 1000
    writes["uuid1"].append(("U%dns" % unix_ns, str(uuid.UUID(fields=fields))))
    writes["uuid6"].append(("U%dns" % unix_ns, str(uuid.UUID(
        int=(ticks >> 12) << 80 | 0x6 << 76 | (ticks & 0xFFF) << 64 | 0b10 << 62))))
    seconds = rng.getrandbits(32)
    writes["objectid"].append(("U%d" % seconds, "%08x%016x" % (seconds, 0)))
    seconds = rng.getrandbits(32)
    writes["ksuid"].append(("U%d" % (KSUID_EPOCH + seconds), digits(seconds << 128, BASE62, 27)))

failures = []


def run(key, cases):
    result = subprocess.run([options.program, "-t", key], input="".join(t + "\n" for t, _ in cases),
                            capture_output=True, text=True)
    answers = result.stdout.split("\n")[:-1]
    if len(answers) != len(cases) or result.returncode != 0:
        failures.append(f"-t {key}: {len(answers)} lines for {len(cases)}, status {result.returncode}: "
                        f"{result.stderr[:300]}")
        return
    for (text, expected), got in zip(cases, answers):
        if got != expected:
            failures.append(f"-t {key} {text}: {got!r}, expected {expected}")


run("i9", reads)
for key, cases in writes.items():
    run(key, cases)
for failure in failures[:20]:
    print(failure)
print(f"{len(reads)} identifiers read, {sum(len(c) for c in writes.values())} written, "
      f"{len(failures)} wrong")
sys.exit(1 if failures else 0)
