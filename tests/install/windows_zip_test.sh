#!/usr/bin/env bash
# kyt for Windows as its users get it: cpack -G ZIP in the cross build makes
# pathwarden-kyt-VERSION-win64.zip with kyt.exe, README.md and LICENSE, the pages and pictures
# of docs/ (every link of the README leads to a file in the archive), and pathwarden.exe
# when the build has the window. kyt.exe in it is stripped, carries its version resource and
# its manifest (long paths, UTF-8 as the ANSI code page), and runs as a console program;
# pathwarden.exe likewise, with long paths and the common controls 6 but the system's ANSI
# code page, as a program of the GUI subsystem, and answers --version without a window.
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
docs="$(dirname "${BASH_SOURCE[0]}")/../../docs"
expected="$({
  printf '%s\n' ./LICENSE ./README.md ./kyt.exe
  [ ! -f "$build/window/pathwarden.exe" ] || echo ./pathwarden.exe
  (cd "$docs" && find . -type f \( -name '*.md' -o -name '*.png' \) | sed 's|^\.|./docs|')
} | sort | tr '\n' ' ')"
[ "$(cd "$work/$name" && find . -type f | sort | tr '\n' ' ')" = "$expected" ] ||
  fail "the archive holds: $(cd "$work/$name" && find . | tr '\n' ' ')"
for link in $(grep -o '](docs/[^)#]*' "$work/$name/README.md" | cut -c3-); do
  [ -f "$work/$name/$link" ] || fail "the README links to $link, which the archive lacks"
done

# check_exe NAME SAYS SUBSYSTEM: NAME.exe in the archive is stripped, is a program of the
# SUBSYSTEM (as objdump names it), carries its version resource and a manifest that makes it
# long-path aware, and answers --version with SAYS (no display needed).
check_exe() {
  local exe="$work/$name/$1.exe"
  if "$objdump" -h "$exe" | grep -q '\.debug'; then fail "$1.exe is not stripped"; fi
  local subsystem
  subsystem="$("$objdump" -p "$exe" | grep '^Subsystem')"
  [[ $subsystem == *"($3)" ]] || fail "$1.exe is not of the $3 subsystem: $subsystem"
  grep -aq '<longPathAware[^>]*>true</longPathAware>' "$exe" || fail "$1.exe: no longPathAware manifest"
  # The version resource's strings are UTF-16: each name is followed by its value.
  strings -el "$exe" >"$work/strings"
  for field in FileVersion ProductVersion; do
    [ "$(grep -A1 -x "$field" "$work/strings" | tail -n 1)" = "$version" ] ||
      fail "the version resource of $1.exe lacks $field $version"
  done
  [ "$(grep -A1 -x OriginalFilename "$work/strings" | tail -n 1)" = "$1.exe" ] ||
    fail "the version resource of $1.exe lacks OriginalFilename $1.exe"
  if [ -n "$emulator" ]; then
    local said
    said="$(DISPLAY= "$emulator" "$exe" --version </dev/null 2>/dev/null | tr -d '\r')"
    [ "$said" = "$2" ] || fail "$1.exe --version said: $said"
  fi
}
check_exe kyt "kyt (Pathwarden) $version" "Windows CUI"
grep -aq '<activeCodePage[^>]*>UTF-8</activeCodePage>' "$work/$name/kyt.exe" ||
  fail "kyt.exe: no activeCodePage manifest"
if [ -f "$work/$name/pathwarden.exe" ]; then
  check_exe pathwarden "pathwarden $version" "Windows GUI"
  grep -aq 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    "$work/$name/pathwarden.exe" || fail "pathwarden.exe: no common controls 6 in its manifest"
  # The window shows bytes that are not UTF-8 in the system's code page, not the process's.
  if grep -aq '<activeCodePage' "$work/$name/pathwarden.exe"; then
    fail "pathwarden.exe: its manifest sets an ANSI code page"
  fi
fi
echo "$name.zip: ${expected% }: each program stripped, with its version resource and manifest"
