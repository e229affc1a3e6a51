#!/usr/bin/env python3
"""Runs a command RUNS times with a file as standard input and standard
output to /dev/null, and prints its wall time, CPU time (user + system) and
peak resident memory: the median and the range over the runs.

Usage: measure.py RUNS INPUT COMMAND [ARG...]
Prints one line: wall MEDIAN MIN MAX cpu MEDIAN MIN MAX peak KIB (ms, KiB).

The times are the kernel's for the one child (wait4), so neither this
script's start-up nor a shell's is counted.
"""
import os
import statistics
import sys
import time


def run_once(command, input_path):
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            os.dup2(stdin.fileno(), 0)
            os.dup2(stdout.fileno(), 1)
            try:
                os.execvp(command[0], command)
            finally:
                os._exit(127)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"measure.py: {' '.join(command)} failed with status {status}")
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3, usage.ru_maxrss


def main():
    runs, input_path, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    results = [run_once(command, input_path) for _ in range(runs)]
    walls = [r[0] for r in results]
    cpus = [r[1] for r in results]
    print(
        "wall %.1f %.1f %.1f cpu %.1f %.1f %.1f peak %d"
        % (statistics.median(walls), min(walls), max(walls),
           statistics.median(cpus), min(cpus), max(cpus),
           max(r[2] for r in results)))


main()
