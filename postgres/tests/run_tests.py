#!/usr/bin/env python3
"""The PostgreSQL extension in a PostgreSQL server that this test starts and
stops itself: initdb and pg_ctl in a temporary folder (as the user nobody
when run as root: the server refuses root), on a Unix socket only, with the
extension installed into a copy of PostgreSQL's own layout there, so that
nothing outside the folder is touched. Then

  - pg_regress runs the SQL files of sql/ and compares their output with
    expected/ (the functions, their NULLs and SQLSTATEs, a uuid column, an
    index, a million rows in parallel workers against to_char);
  - every row of the shared case tables goes through tessarin_convert as
    the engine answers it, the message of each refusal included;
  - a table of 100 000 mixed texts (tests/mixed_texts.py) converts as
    tessarin-convert converts the same lines, by three keys, row for row.

Usage: run_tests.py --pg-config PG_CONFIG --module BUILD_FOLDER --tests TESTS_FOLDER
                    --cases CASES_FOLDER --convert TESSARIN_CONVERT
"""
import argparse
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
for option in ("--pg-config", "--module", "--tests", "--cases", "--convert"):
    parser.add_argument(option, required=True)
parser.add_argument("--update-expected", action="store_true",
                    help="write what the SQL files gave into expected/ (read it before committing)")
args = parser.parse_args()
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(args.cases))))
import case_table  # noqa: E402  (tests/, beside the cases)
import mixed_texts  # noqa: E402

ME = "postgres extension test"


def pg_config(what):
    return subprocess.run([args.pg_config, what], capture_output=True, text=True, check=True).stdout.strip()


bindir, sharedir, pkglibdir = pg_config("--bindir"), pg_config("--sharedir"), pg_config("--pkglibdir")
pg_regress = os.path.join(os.path.dirname(os.path.dirname(pg_config("--pgxs"))), "test", "regress", "pg_regress")
version = open(os.path.join(args.module, "tessarin.control")).read().split("default_version = '")[1].split("'")[0]

# The server and its clients run as nobody when this runs as root.
as_user = {}
if os.geteuid() == 0:
    nobody = pwd.getpwnam("nobody")
    as_user = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}

folder = tempfile.mkdtemp(prefix="tessarin-postgres-")
os.chmod(folder, 0o755)
socket, data, port, superuser = os.path.join(folder, "socket"), os.path.join(folder, "data"), "5432", "tessarin"
failures = []


def mirror(source, target, own):
    """target as source is, each entry a link to source's, but for the
    files of own (name: path), which are copied in."""
    os.makedirs(target)
    for name in os.listdir(source):
        if name not in own:
            os.symlink(os.path.join(source, name), os.path.join(target, name))
    for name, path in own.items():
        shutil.copy(path, os.path.join(target, name))


def install():
    """A copy of PostgreSQL's layout under folder/install, where the server
    finds its share and library folders beside its binaries (PostgreSQL
    finds them relative to where its programs are), with the extension's
    files added: the programs copied (a link would lead back to /usr), the
    rest linked."""
    root = os.path.join(folder, "install")
    os.makedirs(root + bindir)
    for program in ("postgres", "initdb", "pg_ctl"):
        shutil.copy(os.path.join(bindir, program), root + bindir)
    mirror(pkglibdir, root + pkglibdir, {"tessarin.so": os.path.join(args.module, "tessarin.so")})
    mirror(sharedir, root + sharedir, {})
    os.unlink(os.path.join(root + sharedir, "extension"))
    script = f"tessarin--{version}.sql"
    mirror(os.path.join(sharedir, "extension"), os.path.join(root + sharedir, "extension"),
           {"tessarin.control": os.path.join(args.module, "tessarin.control"),
            script: os.path.join(args.module, script)})
    return root + bindir


def run(command, **options):
    """command as the server's user, its texts one byte a character both
    ways (psql passes a SQL_ASCII database's bytes unchanged)."""
    return subprocess.run(command, capture_output=True, encoding="latin-1", cwd=folder,
                          env=dict(os.environ, PGCLIENTENCODING="SQL_ASCII"), **as_user, **options)


def psql(database, script):
    """script's output, rows tab-separated, or the failure recorded."""
    result = run([os.path.join(bindir, "psql"), "-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1",
                  "-h", socket, "-p", port, "-U", superuser, "-d", database], input=script)
    if result.returncode != 0:
        failures.append(f"psql: {result.stderr.strip()[:2000]}")
    return result.stdout


def copy_text(value):
    """value as a field of COPY's text format."""
    return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def try_all(database, rows):
    """Each (text, key, zone) converted by tessarin_convert in one query, the
    answer or the refusal's message ("ERROR " and SQLERRM) by row."""
    script = "CREATE TEMPORARY TABLE asked (n int, t text, k text, z text);\nCOPY asked FROM STDIN;\n"
    script += "".join(f"{n}\t{copy_text(t)}\t{copy_text(k)}\t{copy_text(z) if z else chr(92) + 'N'}\n"
                      for n, (t, k, z) in enumerate(rows))
    script += "\\.\nSELECT n, answer(t, k, z) FROM asked ORDER BY n;\n"
    out = psql(database, script)
    answers = [""] * len(rows)
    for line in out.split("\n"):
        if line:
            n, answer = line.split("\t", 1)
            answers[int(n)] = answer.replace("\\n", "\n")
    return answers


ANSWER = """CREATE EXTENSION tessarin;
CREATE FUNCTION answer(t text, k text, z text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  RETURN CASE WHEN z IS NULL THEN tessarin_convert(t, k) ELSE tessarin_convert(t, k, z) END;
EXCEPTION WHEN OTHERS THEN
  RETURN 'ERROR ' || SQLERRM;
END $$;
"""

try:
    installed = install()
    os.makedirs(socket)
    if as_user:
        for path in (folder, socket):
            os.chown(path, as_user["user"], as_user["group"])
    result = run([os.path.join(installed, "initdb"), "-D", data, "-U", superuser, "-A", "trust", "-E", "UTF8",
                  "--locale=C", "--no-sync", "--no-instructions"])
    if result.returncode != 0:
        sys.exit(f"{ME}: initdb failed:\n{result.stdout}{result.stderr}")
    options = (f"-c listen_addresses='' -k {socket} -p {port} -c fsync=off "
               "-c max_worker_processes=8 -c max_parallel_workers=8")
    result = run([os.path.join(installed, "pg_ctl"), "-D", data, "-l", os.path.join(folder, "server.log"), "-w",
                  "-t", "60", "-o", options, "start"])
    if result.returncode != 0:
        log = open(os.path.join(folder, "server.log")).read() if os.path.exists(os.path.join(folder, "server.log")) else ""
        sys.exit(f"{ME}: the server did not start:\n{result.stdout}{result.stderr}{log}")
    try:
        # The SQL files and their expected output, as pg_regress compares them.
        regress = os.path.join(folder, "regress")
        shutil.copytree(args.tests, regress, ignore=shutil.ignore_patterns("*.py", "__pycache__"))
        tests = [line.split()[1] for line in open(os.path.join(regress, "schedule")) if line.startswith("test:")]
        results = os.path.join(folder, "results")
        os.makedirs(results)
        if as_user:
            os.chown(results, as_user["user"], as_user["group"])
        result = run([pg_regress, f"--bindir={bindir}", f"--host={socket}", f"--port={port}", f"--user={superuser}",
                      f"--inputdir={regress}", f"--outputdir={results}", "--dbname=tessarin_regress",
                      f"--schedule={os.path.join(regress, 'schedule')}"])
        print(result.stdout.strip())
        if args.update_expected:
            for test in tests:
                shutil.copy(os.path.join(results, "results", test + ".out"),
                            os.path.join(args.tests, "expected", test + ".out"))
        elif result.returncode != 0:
            diffs = os.path.join(results, "regression.diffs")
            failures.append("pg_regress: " + (open(diffs).read()[:6000] if os.path.exists(diffs) else "") +
                            result.stderr)

        # The case tables, in a database that keeps every byte as it comes
        # (SQL_ASCII), as tessarin-convert reads a file's bytes.
        psql("postgres", "CREATE DATABASE cases ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;")
        psql("cases", ANSWER)
        rows = []
        for table in ("conversions.tsv", "iso8601.tsv", "http.tsv"):
            for line, (text, key, expected, message) in case_table.case_rows(args.cases, table, 4):
                # Texts of the clock (empty, now) are read by no IMMUTABLE
                # function, and a text holds no byte 0.
                if text.strip() and "\x00" not in text:
                    rows.append((line, text, key, expected, message))
        answers = try_all("cases", [(text, key, None) for _, text, key, _, _ in rows])
        for (line, text, key, expected, message), got in zip(rows, answers):
            wanted = "ERROR " + mixed_texts.said_in_sql(message) if expected == "(none)" else expected
            if got != wanted:
                failures.append(f"{line!r}: {got!r}, expected {wanted!r}")

        # A table of mixed texts, row for row as tessarin-convert's lines.
        texts = mixed_texts.mixed_texts(args.convert, 100000, 20270103)
        psql("postgres", "CREATE DATABASE mixed TEMPLATE template0;")
        psql("mixed", ANSWER)
        for key, zone in (("i3", None), ("g", None), ("l6", "Asia/Kolkata")):
            expected = mixed_texts.cli_answers(args.convert, texts, key, zone)
            answers = try_all("mixed", [(text, key, zone) for text in texts])
            wrong = [(text, got, want) for text, got, want in zip(texts, answers, expected)
                     if got != (want[0] if want[0] is not None else "ERROR " + mixed_texts.said_in_sql(want[1]))]
            refused = sum(1 for want in expected if want[0] is None)
            print(f"{len(texts)} mixed texts by {key}{' in ' + zone if zone else ''}: {refused} refused, "
                  f"{len(wrong)} unlike the CLI")
            failures += [f"{key}: {text!r}: {got!r}, the CLI {want!r}" for text, got, want in wrong[:5]]
    finally:
        run([os.path.join(installed, "pg_ctl"), "-D", data, "-m", "fast", "-w", "stop"])
finally:
    shutil.rmtree(folder, ignore_errors=True)

for failure in failures[:20]:
    print(failure)
print(f"{len(rows)} case rows, {len(failures)} failures")
sys.exit(1 if failures else 0)
