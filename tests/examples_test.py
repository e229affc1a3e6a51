#!/usr/bin/env python3
"""Every example that the documentation shows is run: each "$ tessarin-convert"
line of the console blocks of the README and of docs/*.md and of the manual page's EXAMPLES, whose
printed lines must be those shown (standard output and standard error
together; blanks compared as one), and each input of the help's list of
notations, which must convert, the inputs of one row to one moment.

Usage: examples_test.py TESSARIN_CONVERT SOURCE_DIR
"""
import os
import re
import subprocess
import sys

program, source = sys.argv[1], sys.argv[2]
failures = []
environment = dict(os.environ, PATH=os.path.dirname(program) + os.pathsep + os.environ["PATH"],
                   TZ="UTC")


def examples(lines):
    """(command, shown lines) for each "$ " line that runs tessarin-convert."""
    found = []
    for line in lines:
        if line.startswith("$ "):
            found.append([line[2:], []])
        elif found:
            found[-1][1].append(line)
    return [(command, shown) for command, shown in found if "tessarin-convert" in command]


def blanks(text):
    return re.sub(r"[ \t]+", " ", text.strip())


def check(where, command, shown):
    if not shown:
        return  # what it prints is not shown (the current time, files of the user's)
    run = subprocess.run(["bash", "-c", command], capture_output=False, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, env=environment, check=False)
    printed = run.stdout.rstrip("\n").split("\n")
    if [blanks(line) for line in printed] != [blanks(line) for line in shown]:
        failures.append("%s: $ %s\n  shows   %r\n  prints  %r" % (where, command, shown, printed))


# The console blocks of the README and of the pages of docs/.
pages = ["README.md"] + sorted(os.path.join("docs", name) for name in os.listdir(os.path.join(source, "docs"))
                               if name.endswith(".md"))
for page in pages:
    text = open(os.path.join(source, page), encoding="utf-8").read()
    for block in re.findall(r"```console\n(.*?)```", text, re.S):
        for command, shown in examples(block.rstrip("\n").split("\n")):
            check(page, command, shown)

# The manual page's EXAMPLES, its escapes undone.
manual = open(os.path.join(source, "resources/man/tessarin-convert.1.in"), encoding="utf-8").read()
section = re.search(r"^\.SH EXAMPLES\n\.nf\n(.*?)^\.fi", manual, re.S | re.M).group(1)
for command, shown in examples(section.replace("\\-", "-").rstrip("\n").split("\n")):
    check("tessarin-convert.1", command, [line.replace("\\e", "\\") for line in shown])

# The help's notations: "  INPUT[, INPUT]  notation".
help_text = subprocess.run([program, "--help"], stdout=subprocess.PIPE, text=True, check=True).stdout
listing = help_text.split("writes an empty line.\n\n", 1)[1].split("\nOptions:", 1)[0]
rows = 0
for line in listing.split("\n"):
    match = re.match(r"  (\S.*?)  +\S", line)
    if not match:
        continue
    rows += 1
    inputs = match.group(1).split(", ")
    answers = subprocess.run([program, "-t", "i9", *inputs],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    if answers.returncode != 0 or len(set(answers.stdout.split())) != 1:
        failures.append("--help: %r give %r %r" % (inputs, answers.stdout, answers.stderr))
if rows < 6:
    failures.append("--help: only %d rows of notations found" % rows)

for failure in failures:
    print(failure)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
