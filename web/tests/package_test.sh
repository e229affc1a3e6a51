#!/usr/bin/env bash
# The npm package as a user gets it: npm pack, the tarball installed into a
# fresh folder (nothing to fetch), imported by name from a script.
# Usage: package_test.sh PACKAGE_DIR
set -euo pipefail
package=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tarball=$(cd "$work" && npm pack --silent "$package")
tar -tzf "$work/$tarball" | sort | tr '\n' ' ' | grep -q 'package/LICENSE package/README.md package/package.json package/tessarin.d.ts package/tessarin.mjs' ||
  fail "the tarball holds: $(tar -tzf "$work/$tarball" | tr '\n' ' ')"
echo "packed: $tarball ($(stat -c %s "$work/$tarball") bytes)"

mkdir "$work/user"
cd "$work/user"
echo '{ "name": "user", "version": "1.0.0", "private": true, "type": "module" }' >package.json
npm install --silent --offline --no-audit --no-fund "$work/$tarball" || fail "npm install"
cat >use.mjs <<'SCRIPT'
import { convert, convertAll, stardatePrecision } from "tessarin";
const result = convert("U0", "g");
if (!result.ok || result.text !== "1970-01-01T00:00:00") throw new Error(JSON.stringify(result));
if (convertAll("U0").texts.x !== "U0x0" || stardatePrecision() !== 2) throw new Error("convertAll");
console.log(`U0 to g: ${result.text}`);
SCRIPT
node use.mjs || fail "the installed package does not convert"
echo "1 passed, 0 failed"
