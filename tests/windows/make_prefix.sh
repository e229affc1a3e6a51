#!/bin/sh
# Makes a throw-away Wine prefix for the Windows tests.
# Usage: make_prefix.sh WINE_RUN PREFIX
set -e
wine_run=$1
prefix=$2
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
rm -rf "$prefix"
WINEPREFIX=$prefix "$wine_run" wineboot --init >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -w
[ -f "$prefix/system.reg" ] || { echo "no Wine prefix was made in $prefix" >&2; exit 1; }
echo "Wine prefix ready: $prefix"
