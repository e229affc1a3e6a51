#!/usr/bin/env bash
# The Debian package and the installed tree, as a user and a developer get
# them. Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
id=org.example.Tessarin

# cpack -G DEB from the build folder, into a folder of its own.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/tessarin_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "no Qt dependency from shlibdeps"
dpkg-deb -f "$deb" Depends | grep -Eq '(^|, )tzdata(,|$)' || fail "no dependency on tzdata"
lintian --fail-on error --display-level '>=warning' "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"
echo "lintian: no errors"

# Everything a user gets is in it; the page when the build makes it (a
# release's package always has it).
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
page=
grep -qx 'TESSARIN_BUILD_WEB:BOOL=ON' "$build/CMakeCache.txt" && page=share/tessarin/web/tessarin.html
for file in bin/tessarin bin/tessarin-convert $page \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg \
    share/man/man1/tessarin.1.gz share/man/man1/tessarin-convert.1.gz \
    share/doc/tessarin/copyright share/doc/tessarin/changelog.gz \
    share/bash-completion/completions/tessarin-convert \
    share/zsh/vendor-completions/_tessarin-convert \
    include/tessarin/instant.hpp lib/cmake/Tessarin/TessarinConfig.cmake \
    lib/cmake/Tessarin/TessarinConfigVersion.cmake; do
  [ -e "$usr/$file" ] || fail "the package lacks usr/$file"
done
for size in 16 32 48 64 128 256; do
  [ -e "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no $size px icon"
done
desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The installed converter works.
out=$("$usr/bin/tessarin-convert" U0)
[ "$out" = "[-36]9350.0000" ] || fail "the installed tessarin-convert wrote '$out'"
echo "installed tessarin-convert U0: $out"

# The bash completion offers the notations after -t and the options.
completed=$(bash -c 'source "$1"; COMP_WORDS=(tessarin-convert -t gr); COMP_CWORD=2; _tessarin_convert
  echo "${COMPREPLY[*]}"; COMP_WORDS=(tessarin-convert --fil); COMP_CWORD=1; _tessarin_convert
  echo "${COMPREPLY[*]}"' _ "$usr/share/bash-completion/completions/tessarin-convert")
[ "$completed" = $'gregorian\n--file=' ] || fail "bash completion gave: $completed"
echo "bash completion: -t gr -> gregorian, --fi -> --file="

# Another project finds the installed engine.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/tests/package/consumer" -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/consumer.log" || { cat "$work/consumer.log"; fail "configure"; }
cmake --build "$work/consumer" >>"$work/consumer.log" || { cat "$work/consumer.log"; fail "build"; }
out=$("$work/consumer/consumer")
[ "$out" = "1970-01-01T00:00:00" ] || fail "the consumer wrote '$out'"
echo "find_package(Tessarin) consumer: $out"
echo "1 passed, 0 failed"
