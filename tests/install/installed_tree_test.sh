#!/usr/bin/env bash
# The installed tree: cmake --install into a temporary prefix (or a package extracted with
# dpkg-deb -x, when given), then both programs run from there through their links in bin,
# in a sandbox of their own.
#
#   installed_tree_test.sh BUILD_DIR [PACKAGE_ROOT]
set -euo pipefail
build="$1"
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

prefix="$work/prefix"
if [ $# -ge 2 ]; then
  prefix="$2"
else
  cmake --install "$build" --prefix "$prefix" >/dev/null
fi

for file in bin/kyt bin/pathwarden lib/pathwarden/kyt lib/pathwarden/pathwarden \
  share/man/man1/kyt.1.gz share/man/man1/pathwarden.1.gz share/bash-completion/completions/kyt \
  share/applications/org.example.pathwarden.desktop \
  share/icons/hicolor/scalable/apps/org.example.pathwarden.svg \
  share/metainfo/org.example.pathwarden.metainfo.xml \
  share/pathwarden/examples/Yard\ Lighting.Project share/doc/pathwarden/copyright \
  share/doc/pathwarden-kyt/copyright share/doc/pathwarden/changelog.Debian.gz \
  share/doc/pathwarden-kyt/changelog.Debian.gz; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$prefix/bin/kyt")" = ../lib/pathwarden/kyt ] || fail "bin/kyt is no relative link"

# The programs' own sandbox: drive C and the system directory inside the work directory.
export HOME="$work/home" KYT_DRIVE_C="$work/c" KYT='C:\Temp' XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$KYT_DRIVE_C/Temp" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# No display, and no platform that stands in for one: only the screenshot below asks for it.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM KYT_DRIVE_D TEMP TMP

version="$("$prefix/bin/kyt" --version)"
[[ $version == "kyt (Pathwarden) "[0-9]* ]] || fail "kyt --version said: $version"
[ "$("$prefix/bin/pathwarden" --version)" = "pathwarden ${version#kyt (Pathwarden) }" ] ||
  fail "the two programs disagree on the version"
help="$("$prefix/bin/pathwarden" --help)" || fail "pathwarden --help failed without a display"
[[ $help == *"--screenshot <file>"* ]] || fail "pathwarden --help said: $help"
# A wrong command line is answered without a display as well: one line, status 1.
for wrong in --bogus --screenshot; do
  status=0
  said="$("$prefix/bin/pathwarden" "$wrong" 2>&1 >/dev/null)" || status=$?
  [ "$status" -eq 1 ] && [[ $said == "pathwarden: "* ]] ||
    fail "pathwarden $wrong without a display ended with $status: $said"
done
"$prefix/bin/kyt" set 'C:\Team' Member1 Ann
[ "$("$prefix/bin/kyt" query 'C:\Team' member1)" = Ann ] || fail "kyt query"
"$prefix/bin/kyt" status set "Gauge Logger" ID "Gauge Logger 2.4"
# Every command of the help has its entry in the manual page.
"$prefix/bin/kyt" --help | sed -n 's/^  \([a-z][a-z-]*\( [a-z]\+\)\?\)\( [A-Z[]\|  \|$\).*/\1/p' |
  while read -r command; do
    zgrep -qF -- "$command" "$prefix/share/man/man1/kyt.1.gz" || fail "kyt(1) lacks $command"
  done
[ "$("$prefix/bin/kyt" --help | sed -n 's/^  \([a-z-]\+\).*/\1/p' | wc -l)" -gt 25 ] ||
  fail "the help lists too few commands"
bash -c "source '$prefix/share/bash-completion/completions/kyt' && complete -p kyt" >/dev/null ||
  fail "the completion does not load"

# The window runs from lib/pathwarden, and shows the projects beside its executable: the
# examples, as docs/installing.md shows them, from a folder of the user's with a copy of it.
QT_QPA_PLATFORM=offscreen "$prefix/bin/pathwarden" --screenshot "$work/window.png"
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "no PNG written"
status="$(cat "$KYT_DRIVE_C/Temp/STATUS")"
[[ $status == *"Pathwarden path=Z:"*"\\lib\\pathwarden\\pathwarden.EXE"* ]] ||
  fail "the window did not run from lib/pathwarden: $status"
[[ $status == *"Pathwarden running=No"* ]] || fail "the window did not record its close"
mkdir -p "$HOME/pathwarden-examples"
cp -R "$prefix/share/pathwarden/examples/." "$HOME/pathwarden-examples/"
cp "$prefix/lib/pathwarden/pathwarden" "$HOME/pathwarden-examples/"
QT_QPA_PLATFORM=offscreen "$HOME/pathwarden-examples/pathwarden" --layout >/dev/null
status="$(cat "$KYT_DRIVE_C/Temp/STATUS")"
[[ $status == *"Pathwarden path=Z:"*"\\pathwarden-examples\\pathwarden.EXE"* ]] ||
  fail "the copy of the window did not run from the examples' folder: $status"
[ "$(ls "$prefix/lib/pathwarden")" = "$(printf 'kyt\npathwarden')" ] ||
  fail "something was written beside the installed programs: $(ls "$prefix/lib/pathwarden")"
echo "installed tree at $prefix: both programs run"
