#!/usr/bin/env bash
# The release as its users and rebuilders meet it: tools/release run in two
# fresh clones of the current commit, one after the other (so at different
# times, in different folders), must give the same bytes for every
# artifact; where they differ, diffoscope says how. Then the artifacts are
# checked and installed: SHA256SUMS, lintian, the Debian package unpacked
# into a throw-away root, the npm tarball installed offline, the Windows
# ZIP's converter under Wine, and each installed program run once.
# Usage: release_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-release-test.XXXXXX")
# The Wine server of the ZIP's check ends before its prefix goes.
trap 'WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

commit=$(git -C "$source" rev-parse --verify HEAD)

# A folder with an earlier release and one foreign file is refused before
# anything is built, and loses nothing.
refused=$work/refused
mkdir -p "$refused"
for file in tessarin_0.9.0_amd64.deb tessarin-0.9.0.html tessarin-0.9.0.tgz; do echo "$file" >"$refused/$file"; done
(cd "$refused" && sha256sum -- * >SHA256SUMS && echo signature >SHA256SUMS.asc)
before=$(cd "$refused" && sha256sum -- *)
if "$source/tools/release" "$refused" 2>"$work/refused.log"; then fail "tools/release took a folder with a foreign file"; fi
grep -q "holds files of no release (SHA256SUMS.asc)" "$work/refused.log" || fail "refusal: $(cat "$work/refused.log")"
[ "$(cd "$refused" && sha256sum -- *)" = "$before" ] || fail "a refused folder lost or changed files"
# The second run differs where a careless build would show it: its
# folders' paths have another length, it builds with other parallelism,
# and its umask, zone and locale are others (the release sets its own).
mkdir -p "$work/two-with-a-longer-path/tmp"
for run in one two-with-a-longer-path/two; do
  git clone --quiet --no-hardlinks "$source" "$work/$run"
  git -C "$work/$run" checkout --quiet --detach "$commit"
  surroundings=() mask=022
  [ "$run" = one ] || surroundings=(TMPDIR="$work/two-with-a-longer-path/tmp" CMAKE_BUILD_PARALLEL_LEVEL=2
                                    TZ=Pacific/Kiritimati LC_ALL=C.UTF-8) mask=077
  started=$(date +%s)
  dist=$( (umask $mask; env "${surroundings[@]}" "$work/$run/tools/release" "$work/$run/dist") \
            2>"$work/${run##*/}.log" | tail -n 1) ||
    { tail -n 40 "$work/${run##*/}.log" >&2; fail "tools/release (${run##*/})"; }
  echo "release ${run##*/}: $(($(date +%s) - started)) s, in $dist"
done
one=$work/one/dist two=$work/two-with-a-longer-path/two/dist

# Every artifact is listed, and the list holds.
version=$(sed -n 's/^tessarin_\(.*\)_amd64\.deb$/\1/p' <(ls "$one"))
[ -n "$version" ] || fail "no Debian package in $(ls "$one")"
expected="SHA256SUMS tessarin-$version-windows-x64-setup.exe tessarin-$version-windows-x64.zip"
expected+=" tessarin-$version.html tessarin-$version.tar.gz tessarin-$version.tgz tessarin_${version}_amd64.deb"
listed=$(LC_ALL=C ls "$one" | tr '\n' ' ')
[ "$listed" = "$expected " ] || fail "dist holds: $listed"
[ "$(awk '{print $2}' "$one/SHA256SUMS" | tr '\n' ' ')" = "${expected#SHA256SUMS } " ] ||
  fail "SHA256SUMS lists: $(awk '{print $2}' "$one/SHA256SUMS" | tr '\n' ' ')"
(cd "$one" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c"
for artifact in $expected; do printf '  %-40s %9d bytes\n' "$artifact" "$(stat -c %s "$one/$artifact")"; done

# The two runs agree, byte for byte.
if ! cmp -s "$one/SHA256SUMS" "$two/SHA256SUMS"; then
  diff "$one/SHA256SUMS" "$two/SHA256SUMS" >&2 || true
  for artifact in ${expected#SHA256SUMS }; do
    cmp -s "$one/$artifact" "$two/$artifact" && continue
    echo "--- $artifact differs; diffoscope:" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$one/$artifact" "$two/$artifact" 2>&1 | head -n 60 >&2 || true
    fi
  done
  fail "two releases of $commit differ"
fi
echo "both releases give the same $(($(wc -l <"$one/SHA256SUMS"))) artifacts"

# The Debian package: lintian, then unpacked and run.
deb=$one/tessarin_${version}_amd64.deb
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
  echo "lintian: no errors"
fi
dpkg -x "$deb" "$work/root"
cmp -s "$work/root/usr/share/tessarin/web/tessarin.html" "$one/tessarin-$version.html" ||
  fail "the package's page is not the release's tessarin-$version.html"
out=$("$work/root/usr/bin/tessarin-convert" U0)
[ "$out" = "[-36]9350.0000" ] || fail "the package's tessarin-convert wrote '$out'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/tessarin" --version)
[ "$out" = "tessarin $version" ] || fail "the package's tessarin --version wrote '$out'"
echo "the package's programs: tessarin-convert U0 -> [-36]9350.0000; tessarin --version -> $out"

# The npm tarball, installed with nothing to fetch.
mkdir "$work/user"
(
  cd "$work/user"
  echo '{ "name": "user", "version": "0.0.0", "private": true, "type": "module" }' >package.json
  npm install --silent --offline --no-audit --no-fund "$one/tessarin-$version.tgz"
  node --input-type=module -e '
    import { convert } from "tessarin";
    const result = convert("U0", "g");
    if (!result.ok || result.text !== "1970-01-01T00:00:00") throw new Error(JSON.stringify(result));'
) || fail "the npm package does not install or convert"
echo "the npm package: convert(\"U0\", \"g\") -> 1970-01-01T00:00:00"

# The page names its version; the ZIP's converter runs under Wine.
grep -q "tessarin $version" "$one/tessarin-$version.html" || fail "the page does not name $version"
if command -v wine >/dev/null || [ -x /usr/lib/wine/wine64 ]; then
  mkdir "$work/zip"
  (cd "$work/zip" && unzip -q "$one/tessarin-$version-windows-x64.zip")
  out=$(WINEPREFIX=$work/wine "$source/tools/wine-run" "$work/zip/tessarin-convert.exe" U0 2>"$work/wine.log" |
    tr -d '\r') || { cat "$work/wine.log" >&2; fail "the ZIP's tessarin-convert.exe under Wine"; }
  [ "$out" = "[-36]9350.0000" ] || fail "the ZIP's tessarin-convert.exe wrote '$out'"
  echo "the ZIP's tessarin-convert.exe U0 under Wine: $out"
fi
echo "1 passed, 0 failed"
