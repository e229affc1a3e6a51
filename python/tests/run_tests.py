#!/usr/bin/env python3
"""Installs the wheel as a user would, into a virtual environment that sees
the system's NumPy, pandas and pytest, without the network (pip's
--no-index), then runs the package's tests there, outside the source tree so
that only the installed package is imported.

Usage: run_tests.py --wheels FOLDER --venv FOLDER --cases FOLDER --convert TESSARIN_CONVERT
                    --examples FOLDER [PYTEST ARGS...]
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys

arguments = argparse.ArgumentParser()
arguments.add_argument("--wheels", required=True)
arguments.add_argument("--venv", required=True)
arguments.add_argument("--cases", required=True)
arguments.add_argument("--convert", required=True, help="tessarin-convert, whose output the Dask test matches")
arguments.add_argument("--examples", required=True, help="the package's examples, which the tests run")
options, pytest_arguments = arguments.parse_known_args()

wheels = glob.glob(os.path.join(options.wheels, "tessarin-*.whl"))
if len(wheels) != 1:
    sys.exit(f"run_tests.py: {len(wheels)} wheels in {options.wheels}, not one")
shutil.rmtree(options.venv, ignore_errors=True)
subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", options.venv], check=True)
python = os.path.join(options.venv, "bin", "python")
subprocess.run([python, "-m", "pip", "install", "--quiet", "--no-index",
                "--disable-pip-version-check", wheels[0]], check=True)
here = os.path.dirname(os.path.abspath(__file__))
environment = dict(os.environ, TESSARIN_CASES=options.cases, TESSARIN_CONVERT=options.convert,
                   TESSARIN_EXAMPLES=options.examples)
result = subprocess.run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", here,
                         *pytest_arguments], cwd=options.venv, env=environment)
sys.exit(result.returncode)
