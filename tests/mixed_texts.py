"""Random moments written in many notations by tessarin-convert itself, with
refused texts among them, for the runners that hold a binding to the CLI's
answers over a whole table (the SQLite and PostgreSQL extensions): each
binding converts the same texts, and every row must come out as the CLI's
line of the same number, the refused ones with the CLI's message."""
import random
import re
import subprocess

# The notations the texts are written in; l in ZONE, which the texts keep
# as their offset.
WRITTEN = ["g", "j", "q", "s4", "u", "x", "i3", "i9", "l3", "jd", "mjd", "http", "ms", "us", "ns",
           "filetime", "ticks", "excel", "excel1904", "cocoa", "webkit", "ntp"]
ZONE = "America/New_York"
# Texts of no moment, each refused with a message of its own; none is empty
# or of the clock (now, today), which the CLI reads and no binding does.
# What the SQL functions say of a number alone: where the CLI and the case
# tables point to --from and the From list, SQL points to the letters that
# a column of numbers needs.
NUMBER_ALONE = "Error: a number alone names no notation;"
SQL_NUMBER_ALONE = ("Error: a number alone names no notation; write U1766548862 for Unix seconds, "
                    "@1766548862.5 for seconds with decimals or U1766548862345ms for milliseconds "
                    "('U' || n || 'ms' in SQL).")


def said_in_sql(message):
    """message as the SQL functions say it."""
    return SQL_NUMBER_ALONE if message.startswith(NUMBER_ALONE) else message


REFUSED = ["2000-02-30", "2026-13-01T00:00:00Z", "x", "U99999999999999999999999", "Dec 24 04:01:02",
           "2026-12-24T25:00:00Z", "12345"]


def mixed_texts(convert, count, seed):
    """count texts: random moments of the years 1 to 9999 (seconds and a
    fraction), each in one notation of WRITTEN chosen at random (its Unix
    count where that notation cannot hold the moment), and one in fifty
    refused."""
    rng = random.Random(seed)
    moments = [f"U{rng.randrange(-62135596800, 253402300800)}.{rng.randrange(10 ** 9):09d}" for _ in range(count)]
    written = {key: [text for text, _ in cli_answers(convert, moments, key, ZONE)] for key in WRITTEN}
    texts = []
    for i, moment in enumerate(moments):
        text = written[rng.choice(WRITTEN)][i]
        texts.append(rng.choice(REFUSED) if rng.randrange(50) == 0 else text or moment)
    return texts


def cli_answers(convert, texts, key, zone=None):
    """The CLI's answer for each text, by key (in zone): (result, None), or
    (None, message) for a text that it refuses."""
    command = [convert, "-t", key] + (["--zone", zone] if zone else [])
    result = subprocess.run(command, input="\n".join(texts) + "\n", capture_output=True, text=True)
    lines = result.stdout.split("\n")[:len(texts)]
    messages = {}
    for said in result.stderr.split("\n"):
        found = re.match(r"tessarin-convert: line (\d+): (.*)$", said)
        if found:
            messages[int(found.group(1)) - 1] = found.group(2)
    return [(None, messages.get(i, "(no message)")) if i in messages else (line, None)
            for i, line in enumerate(lines)]
