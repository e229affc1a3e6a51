#!/usr/bin/env python3
"""The SQLite extension in SQLite itself (the sqlite3 program loads it):
every row of the shared case tables through tessarin_convert, as the engine
answers it (a refused text NULL with 'null', the engine's message as the SQL
error without), the integer and RFC 3339 functions against Python's datetime
on random moments, NULL for NULL, and the functions' determinism. Then in
Python's sqlite3 module: a table of 100 000 mixed texts (mixed_texts.py)
converted row for row as tessarin-convert converts the same lines.

Usage: sqlite_extension_test.py SQLITE3 EXTENSION CASES_FOLDER TESSARIN_CONVERT
"""
import datetime
import random
import sqlite3 as sqlite_module
import subprocess
import sys

import case_table
import mixed_texts

sqlite3, extension, cases, convert = sys.argv[1:5]
failures = []


def sql_text(text):
    return "'" + text.replace("'", "''") + "'"


def run(statements):
    """Each statement's one value, as sqlite3's list mode shows it (NULL as
    "<null>"), or the error it gave."""
    script = ".bail off\n.nullvalue <null>\n.load " + extension + "\n" + "".join(
        f"SELECT {statement};\n" for statement in statements)
    result = subprocess.run([sqlite3, "-batch", ":memory:"], input=script.encode("latin-1"),
                            capture_output=True)
    out = result.stdout.decode("latin-1").split("\n")[:-1]
    errors = [line for line in result.stderr.decode("latin-1").split("\n") if line]
    return out, errors


rows = []
for table in ("conversions.tsv", "iso8601.tsv", "http.tsv"):
    for line, (text, key, result, message) in case_table.case_rows(cases, table, 4):
        # Texts of the clock (empty, now) are read nowhere here: no
        # function of SQLite that says it is deterministic reads them.
        if text.strip() and "\x00" not in text:
            rows.append((line, text, key, result, message))
out, errors = run([f"tessarin_convert({sql_text(text)}, {sql_text(key)}, 'null')" for _, text, key, _, _ in rows])
if len(out) != len(rows) or errors:
    failures.append(f"{len(out)} answers for {len(rows)} rows; errors: {errors[:3]}")
else:
    for (line, text, key, result, message), got in zip(rows, out):
        expected = "<null>" if result == "(none)" else result
        if got != expected:
            failures.append(f"{line!r}: {got!r}, expected {expected!r}")
# The engine's message as the SQL error, one statement at a time.
for text, message in [("2000-02-30", "Error: day is out of range."), ("x", "Error: date format unrecognised."),
                      ("now", "Error: date format unrecognised."), ("", "Error: date format unrecognised.")]:
    _, said = run([f"tessarin_convert({sql_text(text)}, 'u')"])
    if not said or message not in said[0]:
        failures.append(f"{text!r}: said {said}, expected {message!r}")
_, said = run(["tessarin_convert('U0', 'nonsense')"])
if not said or "unknown output key" not in said[0]:
    failures.append(f"an unknown key: said {said}")
# Integers and RFC 3339 against Python's datetime, NULL for NULL.
rng = random.Random(20270103)
moments = [rng.randrange(-62135596800, 253402300800) * 1000 + rng.randrange(1000) for _ in range(2000)]
texts = [(datetime.datetime(1970, 1, 1) + datetime.timedelta(milliseconds=ms)).isoformat(timespec="milliseconds") + "Z"
         for ms in moments]
statements = []
for text in texts:
    statements += [f"tessarin_unix({sql_text(text)})", f"tessarin_unix_ms({sql_text(text)})",
                   f"tessarin_iso({sql_text(text)})"]
statements += ["tessarin_unix(NULL)", "tessarin_convert(NULL, 'g')", "tessarin_iso(NULL)"]
out, errors = run(statements)
expected = []
for ms, text in zip(moments, texts):
    expected += [str(ms // 1000), str(ms), text[:-5] + "Z"]
expected += ["<null>"] * 3
if out != expected or errors:
    wrong = [(s, g, e) for s, g, e in zip(statements, out, expected) if g != e][:5]
    failures.append(f"integers and RFC 3339: {wrong} errors {errors[:3]}")
# Deterministic: SQLite lets them stand in an index's expression.
_, said = run(["1; CREATE TABLE t (x); CREATE INDEX i ON t (tessarin_unix(x)); INSERT INTO t VALUES ('U5')",
               "tessarin_unix(x) FROM t WHERE tessarin_unix(x) = 5"])
if said:
    failures.append(f"an index on tessarin_unix: {said}")
# Python's sqlite3: a table of mixed texts, row for row as the CLI's lines;
# the refused rows NULL with 'null', and each refusal's message the CLI's.
database = sqlite_module.connect(":memory:")
database.enable_load_extension(True)
database.load_extension(extension)
database.enable_load_extension(False)
texts = mixed_texts.mixed_texts(convert, 100000, 20270104)
database.execute("CREATE TABLE mixed (n INTEGER PRIMARY KEY, t TEXT)")
database.executemany("INSERT INTO mixed VALUES (?, ?)", enumerate(texts))
for key in ("i3", "g", "ms"):
    expected = mixed_texts.cli_answers(convert, texts, key)
    got = [row[0] for row in database.execute("SELECT tessarin_convert(t, ?, 'null') FROM mixed ORDER BY n", (key,))]
    wrong = [(text, g, e) for text, g, e in zip(texts, got, expected) if g != e[0]]
    refused = [i for i, e in enumerate(expected) if e[0] is None]
    print(f"{len(texts)} mixed texts by {key}: {len(refused)} refused, {len(wrong)} unlike the CLI")
    failures += [f"{key}: {text!r}: {g!r}, the CLI {e!r}" for text, g, e in wrong[:5]]
    # Each refusal's message, as the SQL error of the row alone.
    for i in refused[:200]:
        try:
            database.execute("SELECT tessarin_convert(?, ?)", (texts[i], key)).fetchone()
            failures.append(f"{texts[i]!r}: no error")
        except sqlite_module.OperationalError as error:
            if str(error) != mixed_texts.said_in_sql(expected[i][1]):
                failures.append(f"{texts[i]!r}: {error}, the CLI {expected[i][1]!r}")
for failure in failures[:20]:
    print(failure)
print(f"{len(rows)} case rows and {len(statements)} statements, {len(failures)} failures")
sys.exit(1 if failures else 0)
