#!/usr/bin/env bash
# The installer and the ZIP as a Windows user gets them. A silent install
# under Wine puts both programs, the README, the licence and the uninstaller
# into Program Files, adds the Start-menu entry and registers the
# uninstaller; the installed converter converts; the silent uninstall
# removes all of it again.
# Usage: installer_test.sh WINE_RUN INSTALLER BUILD_DIR SOURCE_DIR   (WINEPREFIX: a ready prefix)
set -euo pipefail
wine_run=$1 installer=$2 build=$3 source=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
folder="$WINEPREFIX/drive_c/Program Files/Tessarin"
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessarin.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin'
files=(tessarin.exe tessarin-convert.exe README.txt LICENSE.txt Uninstall.exe)

"$wine_run" "$installer" /S || fail "the silent install exited with $?"
for _ in $(seq 200); do [ -f "$folder/Uninstall.exe" ] && break; sleep 0.1; done
for file in "${files[@]}"; do [ -f "$folder/$file" ] || fail "no $file in Program Files\\Tessarin"; done
[ -f "$entry" ] || fail "no Start-menu entry"
registered=$("$wine_run" reg query "$key" 2>/dev/null | tr -d '\r')
grep -q 'UninstallString.*Uninstall.exe' <<<"$registered" || fail "no uninstaller registered"
grep -q 'DisplayName.*Tessarin' <<<"$registered" || fail "no name in Add or Remove Programs"
echo "installed: ${files[*]}, the Start-menu entry and the uninstaller's registration"

converted=$("$wine_run" 'C:\Program Files\Tessarin\tessarin-convert.exe' -t g U0 | tr -d '\r')
[ "$converted" = 1970-01-01T00:00:00 ] || fail "the installed tessarin-convert gave '$converted'"
echo "the installed tessarin-convert converts"

# The uninstaller copies itself away and returns at once; wait for it.
"$wine_run" 'C:\Program Files\Tessarin\Uninstall.exe' /S || fail "the silent uninstall exited with $?"
for _ in $(seq 300); do [ -e "$folder" ] || break; sleep 0.1; done
[ -e "$folder" ] && fail "Program Files\\Tessarin is still there: $(ls "$folder")"
[ -e "$entry" ] && fail "the Start-menu entry is still there"
"$wine_run" reg query "$key" >/dev/null 2>&1 && fail "the uninstaller is still registered"
echo "uninstalled: nothing is left"

# The ZIP holds the same four files.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G ZIP -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
listing=$(unzip -Z1 "$work"/tessarin-*-windows-x64.zip | sort | tr '\n' ' ')
[ "$listing" = "LICENSE.txt README.txt tessarin-convert.exe tessarin.exe " ] || fail "the ZIP holds: $listing"
# Its README is the users' one, not the developers'.
unzip -p "$work"/tessarin-*-windows-x64.zip README.txt | cmp -s - "$source/resources/windows/README.txt" ||
  fail "the ZIP's README.txt is not resources/windows/README.txt"
echo "the ZIP holds: $listing"
echo "1 passed, 0 failed"
