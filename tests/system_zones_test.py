#!/usr/bin/env python3
"""The computer's own zone without TZ, and the sizes of the files a zone is
read from.

Without TZ the zone is /etc/localtime's: the database's zone where it is a
link into the database (by the name after "zoneinfo/"), else the file it
leads to. Each form is made in a mount namespace of this test's own, with
a fresh /etc (unshare, as root or as a user with user namespaces); where
none can be made, that part is skipped. Then the limits: a zone file is
read up to 1 MiB, the database's list (tzdata.zi) up to 16 MiB, one byte
more is refused, both ends held.

Usage: system_zones_test.py TESSARIN_CONVERT FORM_TESTS
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

convert, form_tests = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
database = "/usr/share/zoneinfo"
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def without_tz():
    environment = dict(os.environ)
    environment.pop("TZ", None)
    environment.pop("TZDIR", None)
    return environment


def in_namespace(setup, command, environment):
    """command run where /etc is a fresh folder that setup (shell) fills."""
    script = "mount -t tmpfs tessarin-etc /etc && " + setup + ' && exec "$@"'
    return subprocess.run(["unshare", "--mount", "--map-root-user", "sh", "-c", script, "sh"]
                          + command, env=environment, capture_output=True, text=True)


def namespaces_work():
    try:
        probe = subprocess.run(["unshare", "--mount", "--map-root-user", "sh", "-c",
                                "mount -t tmpfs tessarin-etc /etc"], capture_output=True)
    except OSError:
        return False
    return probe.returncode == 0


work = tempfile.mkdtemp(prefix="tessarin-zones-")
try:
    if namespaces_work():
        outside = os.path.join(work, "outside")
        os.mkdir(outside)
        shutil.copy(os.path.join(database, "Asia/Tokyo"), os.path.join(outside, "Tokyo"))
        # /etc/localtime, the zone's name in the dialogs' local time item,
        # and local time at the epoch and in July 2026.
        forms = [
            ("a link into the database", f"ln -s {database}/Asia/Tokyo /etc/localtime",
             "Asia/Tokyo", "1970-01-01T09:00:00+09:00"),
            ("a relative link", f"ln -s ..{database}/America/New_York /etc/localtime",
             "America/New_York", "1969-12-31T19:00:00-05:00"),
            ("a link to a database link", f"ln -s {database}/Japan /etc/localtime",
             "Japan", "1970-01-01T09:00:00+09:00"),
            ("a link outside the database", f"ln -s {outside}/Tokyo /etc/localtime",
             "/etc/localtime", "1970-01-01T09:00:00+09:00"),
            ("a file of the zone's", f"cp {database}/Asia/Kolkata /etc/localtime",
             "/etc/localtime", "1970-01-01T05:30:00+05:30"),
            ("a link into the folder to no name of it",
             f"ln -s {outside}/zoneinfo/Tokyo /etc/localtime && mkdir -p {outside}/zoneinfo && "
             f"cp {database}/Asia/Tokyo {outside}/zoneinfo/Tokyo",
             "/etc/localtime", "1970-01-01T09:00:00+09:00"),
            ("no /etc/localtime", "true", "UTC", "1970-01-01T00:00:00+00:00"),
            ("a link to nothing", "ln -s /nonexistent /etc/localtime", "UTC",
             "1970-01-01T00:00:00+00:00"),
        ]
        for what, setup, name, epoch in forms:
            environment = without_tz()
            environment["TESSARIN_EXPECTED_LOCAL_ZONE"] = name
            named = in_namespace(setup, [form_tests,
                                         "--gtest_filter=Lists.TheLocalTimeItemNamesTheZoneThatTzNames"],
                                 environment)
            check(f"{what}: the zone's name", named.returncode == 0 and "[  PASSED  ] 1 test" in named.stdout,
                  True)
            if named.returncode != 0:
                failures.append(named.stdout[-600:])
            local = in_namespace(setup, [convert, "-t", "l", "U0"], without_tz())
            check(f"{what}: local time", (local.stdout, local.stderr), (epoch + "\n", ""))
    else:
        print("no mount namespace can be made here: /etc/localtime's forms are not tried")

    # A zone file by its path where standard input or error is closed: it
    # is opened as that descriptor, and is still the file.
    for closed in ("0<&-", "2>&-"):
        environment = dict(os.environ, TZ=f"{database}/Asia/Tokyo")
        run = subprocess.run(["sh", "-c", f'exec "$0" -t l U0 {closed}', convert], env=environment,
                             capture_output=True, text=True)
        check(f"a zone by its path with {closed}", run.stdout, "1970-01-01T09:00:00+09:00\n")

    # The database's version, from its list's first line, CR LF or LF.
    folder = os.path.join(work, "versions")
    os.makedirs(folder)
    for first_line, version in ((b"# version 2099z\r\n", "2099z"), (b"# version 2099y\n", "2099y"),
                                (b"#  version 2099x\n", None), (b"Z Asia/Tokyo 9 - JST\n", None)):
        with open(os.path.join(folder, "tzdata.zi"), "wb") as f:
            f.write(first_line + b"Z Asia/Tokyo 9 - JST\n")
        environment = dict(os.environ, TZDIR=folder)
        said = subprocess.run([convert, "--version"], env=environment,  # as bytes: a CR left shows
                              capture_output=True).stdout.decode("latin-1").split("\n")
        check(f"the version of a list that begins {first_line!r}",
              [line for line in said if line.startswith("tz database")],
              [f"tz database {version}"] if version else [])

    # A zone file that is also standard input's file (by its own name, not
    # a descriptor's) is no zone: it is the input.
    environment = dict(os.environ, TZ=f"{database}/Asia/Tokyo")
    with open(f"{database}/Asia/Tokyo", "rb") as zone_as_input:
        run = subprocess.run([convert, "-t", "l", "U0"], env=environment, stdin=zone_as_input,
                             capture_output=True, text=True)
    check("a zone file that is standard input's", (run.stdout, "names no zone" in run.stderr),
          ("1970-01-01T00:00:00+00:00\n", True))

    # Folders whose names are two characters with a point ('.z', 'z.') are
    # no '..': the path goes through them.
    for name in (".z", "z."):
        os.makedirs(os.path.join(work, name, "p"))
        shutil.copy(os.path.join(database, "Asia/Tokyo"), os.path.join(work, name, "p", "Tokyo"))
        environment = dict(os.environ, TZ=os.path.join(work, name, "p", "Tokyo"))
        run = subprocess.run([convert, "-t", "l", "U0"], env=environment, capture_output=True, text=True)
        check(f"a zone in a folder {name}", (run.stdout, run.stderr), ("1970-01-01T09:00:00+09:00\n", ""))

    # A link line of the list without its name ("L Asia/Tokyo") names no
    # zone: a file "L" of the folder stays unlisted.
    folder = os.path.join(work, "broken-link-line")
    os.makedirs(os.path.join(folder, "Asia"))
    shutil.copy(os.path.join(database, "Asia/Tokyo"), os.path.join(folder, "Asia", "Tokyo"))
    shutil.copy(os.path.join(database, "Asia/Tokyo"), os.path.join(folder, "L"))
    with open(os.path.join(folder, "tzdata.zi"), "w") as f:
        f.write("# version 2099z\nZ Asia/Tokyo 9 - JST\nL Asia/Tokyo\n")
    environment = dict(os.environ, TZDIR=folder)
    for zone, status in (("Asia/Tokyo", 0), ("L", 2)):
        run = subprocess.run([convert, "-z", zone, "-t", "l", "U0"], env=environment, capture_output=True,
                             text=True)
        check(f"-z {zone} where the list has a link line without its name", run.returncode, status)

    # TZ as a path from the database's folder where TZDIR is relative (and
    # one character long): the path's ".." go up from the folder, and past
    # its start from the working folder, one level for each.
    below = os.path.join(work, "w", "a")
    os.makedirs(os.path.join(below, "d", "Asia"))
    shutil.copy(os.path.join(database, "Asia/Tokyo"), os.path.join(below, "d", "Asia", "Tokyo"))
    for tz in ("Asia/../Asia/Tokyo", "../d/Asia/Tokyo", "../../a/d/./Asia/Tokyo",
               "../../../w/a/d/Asia/Tokyo"):
        environment = dict(os.environ, TZDIR="d", TZ=tz)
        run = subprocess.run([convert, "-t", "l", "U0"], env=environment, cwd=below,
                             capture_output=True, text=True)
        check(f"TZ={tz} from TZDIR=d", (run.stdout, run.stderr), ("1970-01-01T09:00:00+09:00\n", ""))

    # A zone file of exactly 1 MiB reads; one byte more is refused. The file
    # is Tokyo's rule in a version 2 file whose designations are padded.
    def zone_file(size):
        def block(four_byte_times, charcnt, isstd):
            header = b"TZif2" + b"\0" * 15 + struct.pack(">6l", 0, isstd, 0, 0, 1, charcnt)
            return header + struct.pack(">lBB", 32400, 0, 0) + (b"JST" + b"\0" * (charcnt - 3)) \
                + b"\0" * isstd
        footer = b"\nJST-9\n"
        fixed = len(block(True, 4, 0)) * 2 - 8 + len(footer)
        spare = size - fixed  # designations of both blocks and v1's indicators
        isstd = spare % 2
        charcnt = (spare - isstd) // 2
        data = block(True, charcnt, isstd) + block(False, charcnt, 0) + footer
        assert len(data) == size, (len(data), size)
        return data

    for size, readable in ((1 << 20, True), ((1 << 20) + 1, False)):
        path = os.path.join(work, f"zone-{size}")
        with open(path, "wb") as f:
            f.write(zone_file(size))
        environment = dict(os.environ, TZ=path)
        run = subprocess.run([convert, "-t", "l", "U0"], env=environment, capture_output=True,
                             text=True)
        if readable:
            check(f"a zone file of {size} bytes", (run.stdout, run.stderr),
                  ("1970-01-01T09:00:00+09:00\n", ""))
        else:
            check(f"a zone file of {size} bytes", run.stdout, "1970-01-01T00:00:00+00:00\n")
            check(f"a zone file of {size} bytes: the warning", "names no zone" in run.stderr, True)

    # The list of names: up to 16 MiB it says which files of the folder are
    # zones (Berlin's file is there, but the list names only Tokyo); one
    # byte more and it is not read, so every file of the folder is one.
    for size, listed in ((16 << 20, True), ((16 << 20) + 1, False)):
        folder = os.path.join(work, f"database-{size}")
        os.makedirs(os.path.join(folder, "Asia"))
        os.makedirs(os.path.join(folder, "Europe"))
        shutil.copy(os.path.join(database, "Asia/Tokyo"), os.path.join(folder, "Asia/Tokyo"))
        shutil.copy(os.path.join(database, "Europe/Berlin"), os.path.join(folder, "Europe/Berlin"))
        head = b"# version 2099z\nZ Asia/Tokyo 9 - JST\n"
        padding = size - len(head)
        with open(os.path.join(folder, "tzdata.zi"), "wb") as f:
            f.write(head + (b"#" * 63 + b"\n") * (padding // 64) + b"#" * (padding % 64))
        assert os.path.getsize(os.path.join(folder, "tzdata.zi")) == size
        environment = dict(os.environ, TZDIR=folder)
        environment.pop("TZ", None)
        tokyo = subprocess.run([convert, "-z", "Asia/Tokyo", "-t", "l", "U0"], env=environment,
                               capture_output=True, text=True)
        check(f"a list of {size} bytes: Tokyo", tokyo.stdout, "1970-01-01T09:00:00+09:00\n")
        berlin = subprocess.run([convert, "-z", "Europe/Berlin", "-t", "l", "U0"],
                                env=environment, capture_output=True, text=True)
        if listed:
            check(f"a list of {size} bytes: Berlin, not listed", berlin.returncode, 2)
        else:
            check(f"a list of {size} bytes: Berlin, the list unread", berlin.stdout,
                  "1970-01-01T01:00:00+01:00\n")
finally:
    shutil.rmtree(work, ignore_errors=True)

for failure in failures:
    print(failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
