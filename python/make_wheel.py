#!/usr/bin/env python3
"""Makes the wheel of the Python package from the built extension module:
tessarin/__init__.py (its version filled in), the module, the type stubs and
py.typed, and the wheel's metadata, in a zip whose entries carry one fixed
time so that two builds give the same bytes.

Usage: make_wheel.py --module PATH --version V --out FOLDER
Prints the wheel's path.
"""
import argparse
import base64
import hashlib
import os
import sys
import sysconfig
import zipfile

arguments = argparse.ArgumentParser()
arguments.add_argument("--module", required=True)
arguments.add_argument("--version", required=True)
arguments.add_argument("--out", required=True)
options = arguments.parse_args()

here = os.path.dirname(os.path.abspath(__file__))
python = f"cp{sys.version_info.major}{sys.version_info.minor}"
platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
tag = f"{python}-{python}-{platform}"
name = f"tessarin-{options.version}"
wheel = os.path.join(options.out, f"{name}-{tag}.whl")
info = f"{name}.dist-info"

with open(os.path.join(here, "tessarin", "__init__.py"), encoding="utf-8") as f:
    init = f.read().replace("@VERSION@", options.version)
with open(os.path.join(here, "..", "README.md"), encoding="utf-8") as f:
    readme = f.read()
files = {
    "tessarin/__init__.py": init.encode(),
    "tessarin/__init__.pyi": open(os.path.join(here, "tessarin", "__init__.pyi"), "rb").read(),
    "tessarin/py.typed": b"",
    "tessarin/" + os.path.basename(options.module): open(options.module, "rb").read(),
    f"{info}/METADATA": (
        "Metadata-Version: 2.1\n"
        "Name: tessarin\n"
        f"Version: {options.version}\n"
        "Summary: Exact conversion of moments between notations: stardates, calendars, "
        "Unix time, RFC 3339, machine counts and identifiers\n"
        "License: MIT\n"
        "Requires-Python: >=3.9\n"
        "Requires-Dist: numpy\n"
        "Description-Content-Type: text/markdown\n\n" + readme).encode(),
    f"{info}/WHEEL": (
        "Wheel-Version: 1.0\n"
        "Generator: tessarin make_wheel.py\n"
        "Root-Is-Purelib: false\n"
        f"Tag: {tag}\n").encode(),
    f"{info}/top_level.txt": b"tessarin\n",
}


def record_of(data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"sha256={digest},{len(data)}"


record = "".join(f"{path},{record_of(data)}\n" for path, data in files.items()) + f"{info}/RECORD,,\n"
files[f"{info}/RECORD"] = record.encode()
os.makedirs(options.out, exist_ok=True)
with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as archive:
    for path, data in files.items():
        entry = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o644 << 16
        archive.writestr(entry, data)
print(wheel)
