#!/usr/bin/env bash
# The Debian packages: cpack -G DEB builds pathwarden and pathwarden-kyt, their dependencies
# come from the shared libraries the programs link (the kyt package's without Qt), lintian
# finds no error and no warning in them, purging removes the traces beside the programs, and
# both programs run from the packages extracted with dpkg-deb -x.
#
#   deb_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source_dir="$2"
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

package DEB "$build" "$work/packages"
window_deb=$(ls "$work"/packages/pathwarden_*.deb)
kyt_deb=$(ls "$work"/packages/pathwarden-kyt_*.deb)

window_depends="$(dpkg-deb -f "$window_deb" Depends)"
kyt_depends="$(dpkg-deb -f "$kyt_deb" Depends)"
[[ $window_depends == *libqt6widgets6* ]] || fail "pathwarden depends on: $window_depends"
# kyt carries its C++ runtime, which it starts faster with: the C library is what it needs.
[[ $kyt_depends == *libc6* ]] || fail "pathwarden-kyt depends on: $kyt_depends"
[[ $kyt_depends != *qt* ]] || fail "pathwarden-kyt needs Qt: $kyt_depends"
if dpkg-deb -c "$kyt_deb" | grep -q pathwarden/pathwarden; then fail "kyt package holds the window"; fi

for deb in "$window_deb" "$kyt_deb"; do
  description="$(dpkg-deb -f "$deb" Description)"
  # The synopsis, then the extended description's lines, each one line of prose.
  if grep -q '^ *;' <<<"$description"; then fail "$deb: a description line begins with ;"; fi
  [ "$(wc -l <<<"$description")" -ge 3 ] || fail "$deb: description: $description"
  [ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "$deb names a web page no one serves"
done
# Every E: (error) or W: (warning) tag fails; the packages carry their few overrides, each
# with its reason, in usr/share/lintian/overrides.
lintian --pedantic "$window_deb" "$kyt_deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian failed"; }
if grep -E '^[EW]: ' "$work/lintian.log" >&2; then fail "lintian reports errors or warnings"; fi

# Purging either package removes the traces that the programs write beside themselves, and
# the folder once nothing else is in it; removing keeps them, and message files stay.
for deb in "$window_deb" "$kyt_deb"; do
  rm -rf "$work/control" "$work/purged"
  dpkg-deb -e "$deb" "$work/control"
  [ -x "$work/control/postrm" ] || fail "$deb has no postrm"
  dir="$work/purged/usr/lib/pathwarden"
  mkdir -p "$dir"
  touch "$dir/Database_IO.log" "$dir/CFP_use.log" "$dir/Input.interface.POF"
  DPKG_ROOT="$work/purged" "$work/control/postrm" remove
  [ "$(ls "$dir" | wc -l)" -eq 3 ] || fail "$deb: removing took files: $(ls "$dir")"
  DPKG_ROOT="$work/purged" "$work/control/postrm" purge
  [ "$(ls "$dir")" = Input.interface.POF ] || fail "$deb: purging left: $(ls "$dir")"
  rm "$dir/Input.interface.POF"
  DPKG_ROOT="$work/purged" "$work/control/postrm" purge
  [ ! -e "$dir" ] || fail "$deb: purging left the empty folder"
done

mkdir "$work/root"
dpkg-deb -x "$kyt_deb" "$work/root"
dpkg-deb -x "$window_deb" "$work/root"
bash "$source_dir/tests/install/installed_tree_test.sh" "$build" "$work/root/usr"
