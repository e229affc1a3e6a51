#!/usr/bin/env python3
"""Converts the lines of many files on a Dask cluster, as tessarin-convert
converts them, one output file for each input file:

    python3 dask_convert.py --to i3 --out converted/ logs/*.log
    python3 dask_convert.py --to l --zone Europe/Berlin --scheduler tcp://host:8786 --out out/ logs/*.log

Each file is one partition of a dask.bag; a worker converts its lines in one
call of tessarin.convert_many (the engine's batch, on the worker's threads,
without the GIL). As tessarin-convert writes them, a refused line becomes an
empty line and an empty or blank line stays empty, so that the output files
are the CLI's output for the same files, line for line. Without
--scheduler, a LocalCluster of --workers processes on this machine.

The package must be installed on every worker (pip install tessarin-*.whl).
A text relative to the clock (now, today) is read on the worker that
converts it, by its own clock, when its partition is converted: different
partitions may see different moments.
"""
import argparse
import os

import dask.bag
from dask.distributed import Client, LocalCluster

import tessarin

# Lines are read and written one byte a character, so that any bytes pass
# as tessarin-convert passes them.
ENCODING = "latin-1"


def convert_lines(lines, key, zone):
    """One partition's lines (each with its line end, as read_text gives
    them) converted, each as its line of tessarin-convert's output."""
    texts = [line.rstrip("\n") for line in lines]
    converted = tessarin.convert_many(texts, key, zone=zone, errors="none", empty="keep")
    return ["" if result is None else result for result in converted]


def convert_files(files, key, out, zone=None, client=None):
    """Converts each of files into a file of the same name in out."""
    os.makedirs(out, exist_ok=True)
    lines = dask.bag.read_text(files, encoding=ENCODING, blocksize=None)  # one partition a file
    converted = lines.map_partitions(convert_lines, key, zone)
    targets = [os.path.join(out, os.path.basename(name)) for name in files]
    converted.to_textfiles(targets, encoding=ENCODING, last_endline=True)
    return targets


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+")
    parser.add_argument("--to", required=True, help="the output key (i3, g, l, ms, ...)")
    parser.add_argument("--zone", help="local time's zone (an IANA name)")
    parser.add_argument("--out", required=True, help="the folder for the converted files")
    parser.add_argument("--scheduler", help="a running cluster's scheduler address")
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    args = parser.parse_args()
    if args.scheduler:
        with Client(args.scheduler):
            convert_files(args.files, args.to, args.out, args.zone)
    else:
        with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster):
            convert_files(args.files, args.to, args.out, args.zone)


if __name__ == "__main__":
    main()
