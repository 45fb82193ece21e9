#!/usr/bin/env bash
# kyt for Windows as its users get it: cpack -G ZIP in the cross build makes
# pathwarden-kyt-VERSION-win64.zip with kyt.exe, README.md and LICENSE, and pathwarden.exe
# when the build has the window. kyt.exe in it is stripped, carries its version resource and
# its manifest (long paths, UTF-8 as the ANSI code page), and runs; pathwarden.exe is
# stripped and answers --version without a window.
#
#   windows_zip_test.sh BUILD_DIR VERSION OBJDUMP [EMULATOR]
set -euo pipefail
build="$1"
version="$2"
objdump="$3"
emulator="${4:-}"
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

package ZIP "$build" "$work"
name="pathwarden-kyt-$version-win64"
[ -f "$work/$name.zip" ] || fail "no $name.zip: $(ls "$work")"
(cd "$work" && cmake -E tar xf "$name.zip")
expected="./LICENSE ./README.md ./kyt.exe "
[ ! -f "$build/window/pathwarden.exe" ] || expected+="./pathwarden.exe "
[ "$(cd "$work/$name" && find . -type f | sort | tr '\n' ' ')" = "$expected" ] ||
  fail "the archive holds: $(cd "$work/$name" && find . | tr '\n' ' ')"

exe="$work/$name/kyt.exe"
if "$objdump" -h "$exe" | grep -q '\.debug'; then fail "kyt.exe is not stripped"; fi
grep -aq '<longPathAware[^>]*>true</longPathAware>' "$exe" || fail "no longPathAware manifest"
grep -aq '<activeCodePage[^>]*>UTF-8</activeCodePage>' "$exe" || fail "no activeCodePage manifest"
# The version resource's strings are UTF-16: each name is followed by its value.
strings -el "$exe" >"$work/strings"
for field in FileVersion ProductVersion; do
  [ "$(grep -A1 -x "$field" "$work/strings" | tail -n 1)" = "$version" ] ||
    fail "the version resource lacks $field $version"
done
grep -qx "OriginalFilename" "$work/strings" || fail "the version resource lacks OriginalFilename"
if [ -n "$emulator" ]; then
  said="$("$emulator" "$exe" --version </dev/null 2>/dev/null | tr -d '\r')"
  [ "$said" = "kyt (Pathwarden) $version" ] || fail "kyt.exe --version said: $said"
fi
if [ -f "$work/$name/pathwarden.exe" ]; then
  if "$objdump" -h "$work/$name/pathwarden.exe" | grep -q '\.debug'; then
    fail "pathwarden.exe is not stripped"
  fi
  if [ -n "$emulator" ]; then
    said="$(DISPLAY= "$emulator" "$work/$name/pathwarden.exe" --version </dev/null 2>/dev/null |
      tr -d '\r')"
    [ "$said" = "pathwarden $version" ] || fail "pathwarden.exe --version said: $said"
  fi
fi
echo "$name.zip: kyt.exe stripped, with its version resource and manifest; $expected"
