#!/usr/bin/env bash
# pathwarden.exe as its users start it, under Wine: --version and --help answer without a
# window, and a wrong option with status 1; --layout prints the window's layout, which at
# 96 dpi is the one that the Qt build prints too (tests/window/layout_96dpi.txt), and records
# the program's start and end in the status databank; a close of its window from outside
# (taskkill, as the taskbar's close) ends it with its Unload; --screenshot writes a PNG file
# of the window's size.
#
#   program_test.sh EMULATOR PATHWARDEN_EXE LAYOUT_96DPI VERSION
# Exits 77 (skipped) when no display is at hand for the window.
set -euo pipefail
emulator="$1"
exe="$2"
layout_file="$3"
version="$4"
source "$(dirname "${BASH_SOURCE[0]}")/../install/test_lib.sh"

said="$("$emulator" "$exe" --version </dev/null 2>/dev/null | tr -d '\r')"
[ "$said" = "pathwarden $version" ] || fail "--version said: $said"
said="$(DISPLAY= "$emulator" "$exe" --help </dev/null 2>/dev/null | tr -d '\r')"
grep -q -- "--screenshot <file>" <<<"$said" || fail "--help said: $said"
status=0
said="$(DISPLAY= "$emulator" "$exe" --no-such-option </dev/null 2>&1 >/dev/null)" || status=$?
[ "$status" = 1 ] && [[ $said == "pathwarden: "* ]] ||
  fail "an unknown option ended with $status: $said"

if [ -z "${DISPLAY:-}" ]; then
  echo "no display for the window: DISPLAY is not set"
  exit 77
fi
# Drive C (where the location databank lies) and the system directory (where the status
# databank goes) lie in the test's own folder.
mkdir "$work/c"
export KYT="Z:${work//\//\\}" KYT_DRIVE_C="Z:${work//\//\\}\\c"
"$emulator" "$exe" --layout </dev/null >"$work/layout" 2>"$work/errors" ||
  fail "--layout failed: $(cat "$work/errors")"
tr -d '\r' <"$work/layout" >"$work/layout.txt"
if grep -q "^Window - 0 0 646 349$" "$work/layout.txt"; then
  diff -u "$layout_file" "$work/layout.txt" >&2 || fail "the layout at 96 dpi differs"
else
  echo "the display is not at 96 dpi: the layout is not compared ($(head -n 1 "$work/layout.txt"))"
fi
tr -d '\r' <"$work/STATUS" >"$work/status.txt" || fail "no status databank in $work"
grep -qx "Pathwarden running=No" "$work/status.txt" || fail "no end recorded: $(cat "$work/status.txt")"
grep -qx "Pathwarden ID='Pathwarden' KYT Project manager v100" "$work/status.txt" ||
  fail "no identification recorded: $(cat "$work/status.txt")"

"$emulator" "$exe" --screenshot "Z:${work//\//\\}\\shot.png" </dev/null >/dev/null 2>&1 ||
  fail "--screenshot failed"
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "the screenshot is no PNG file"
# A program of the GUI subsystem has no console whose Ctrl-C would reach it: it is closed as
# Windows closes a program's windows from outside (taskkill without /f sends WM_CLOSE), as the
# user does, Unload and all.
rm "$work/STATUS"
"$emulator" "$exe" </dev/null >/dev/null 2>&1 &
program=$!
for _ in $(seq 1 600); do
  { tr -d '\r' <"$work/STATUS"; } 2>/dev/null | grep -qx "Pathwarden running=Yes" && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
tr -d '\r' <"$work/STATUS" | grep -qx "Pathwarden running=Yes" || fail "the program did not start"
"$emulator" taskkill /im pathwarden.exe </dev/null >/dev/null 2>&1 ||
  { kill "$program"; fail "taskkill found no window to close"; }
status=0
wait "$program" || status=$?
[ "$status" = 0 ] || fail "after its close the program exited with $status"
tr -d '\r' <"$work/STATUS" | grep -qx "Pathwarden running=No" || fail "the close recorded no end"

# Its header gives the picture's size: the client area's, as the layout's first line has it.
size="$(od -An -tu4 --endian=big -j16 -N8 "$work/shot.png" | tr -s ' ' | sed 's/^ //;s/ $//')"
[ "Window - 0 0 $size" = "$(head -n 1 "$work/layout.txt")" ] ||
  fail "the screenshot is $size, the window $(head -n 1 "$work/layout.txt")"
echo "pathwarden.exe: version, help, layout, a close from outside, and a screenshot of $size pixels"
