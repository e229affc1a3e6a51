#!/usr/bin/env bash
# Both Windows programs run on a bare Windows 10 or 11: they import only
# DLLs that Windows itself ships, and carry the icon and the version record
# with their own file names; the dialog carries its templates, its string
# table and its manifest.
# Usage: programs_test.sh VERSION OBJDUMP TESSARIN_EXE CONVERT_EXE
set -euo pipefail
version=$1 objdump=$2
shift 2
IFS=. read -r major minor patch <<<"$version"
# A 16-bit word as VS_FIXEDFILEINFO holds it: little-endian hex.
le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
# The file version MAJOR.MINOR.PATCH.2: the high word of each half first.
fixed_version=$(le16 "$minor")$(le16 "$major")$(le16 2)$(le16 "$patch")
fail() { echo "FAIL: $*" >&2; exit 1; }
# Windows' own DLLs; none of the toolchain's (libstdc++, libgcc, winpthread).
system_dlls='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|msvcrt|ucrtbase|api-ms-win-.*)\.dll$'

resources() { wrestool -l "$1" | sed -n 's/^--type=\([0-9]*\) --name=\([0-9]*\).*/\1:\2/p' | sort -u; }
version_texts() {
  wrestool -x --raw -t16 "$1" | iconv -f UTF-16LE -t UTF-8 -c | tr -c '[:print:]' '\n' | grep -v '^$'
}
# The text after the key $2 in the version record of $1.
version_value() { version_texts "$1" | grep -A1 -x "$2" | tail -1; }

for program in "$@"; do
  name=$(basename "$program" .exe)
  dlls=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $dlls; do
    [[ $dll =~ $system_dlls ]] || fail "$name imports $dll, which Windows does not ship"
  done
  echo "$name imports: $(echo $dlls)"

  have=$(resources "$program")
  for resource in 14:128 16:1; do  # the group icon 128, the version record
    grep -qx "$resource" <<<"$have" || fail "$name lacks resource $resource"
  done
  [ "$(version_value "$program" OriginalFilename)" = "$name.exe" ] || fail "$name: file name in its version record"
  [ "$(version_value "$program" InternalName)" = "$name" ] || fail "$name: internal name in its version record"
  [ "$(version_value "$program" ProductName)" = Tessarin ] || fail "$name: product name"
  # The texts say the numbers of the fixed record.
  for field in FileVersion ProductVersion; do
    [ "$(version_value "$program" $field)" = "$major, $minor, $patch, 2" ] || fail "$name: $field text"
  done
  # The numeric file version: VS_FIXEDFILEINFO's words, after its signature.
  fixed=$(wrestool -x --raw -t16 "$program" | od -An -tx1 -v | tr -d ' \n' | grep -o 'bd04effe.\{24\}')
  [ "${fixed:16:16}" = "$fixed_version" ] || fail "$name: file version is not $version.2 ($fixed)"
  echo "$name carries the icon and the version record $version.2"
done

dialog=$1
have=$(resources "$dialog")
for resource in 5:100 5:102 6:7 24:1; do  # the two templates, string 101's block, the manifest
  grep -qx "$resource" <<<"$have" || fail "tessarin lacks resource $resource"
done
manifest=$(wrestool -x --raw -t24 "$dialog")
grep -q 'Microsoft.Windows.Common-Controls' <<<"$manifest" || fail "the manifest asks for no common controls 6"
grep -q 'PerMonitorV2' <<<"$manifest" || fail "the manifest is not per-monitor DPI aware"
echo "tessarin carries its dialog templates, its strings and its manifest"
echo "1 passed, 0 failed"
