#!/usr/bin/env bash
# tools/check-packages on a real build: it passes with the packages that
# tools/dev installs for COMMAND, and fails, naming PROGRAM and PACKAGE, once
# PACKAGE is left out of them.
# Usage: packages_guard_test.sh SOURCE BUILD COMMAND TEST_PRESET PACKAGE PROGRAM
set -euo pipefail
source=$1 build=$2 command=$3 preset=$4 package=$5 program=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
guard() { "$source/tools/check-packages" --build "$build" --test-preset "$preset" -; }

lists=$("$source/tools/dev" packages "$command")
grep -qx "$package" <<<"$lists" || fail "tools/dev packages $command lists no $package"
guard <<<"$lists" || fail "the packages of tools/dev $command do not cover $build"

if out=$(grep -vx "$package" <<<"$lists" | guard 2>&1); then
  fail "the check passes without $package: $out"
fi
echo "without $package:"
echo "$out"
grep -q "^check-packages: $program (/.*) comes from $package, which tools/dev's lists do not install" \
  <<<"$out" || fail "no word of $program from $package"
