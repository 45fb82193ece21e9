#!/usr/bin/env bash
# Runs the examples of one page of the documentation and compares what they print and how
# they end with what the page shows.
#
#   examples_test.sh KYT_BINARY PAGE.md
#
# An example is a fenced block whose info string is `console`. In it a line that begins
# with "$ " is a command; a line that begins with "> " right after it continues it; the
# lines after it, up to the next command or the end of the block, are what it prints,
# standard output and standard error together, as a terminal shows them. A command ends
# with status 0 unless its line ends with the comment "# exit N". Blocks with any other info
# string (sh for what is not to run here: installing, building, Windows) are not run.
#
# All the examples of a page run in order in one bash, so that a variable, a folder or a
# file that one makes is there for the next, in a sandbox made fresh for the page and
# removed at the end: HOME is a folder of its own, shown in the output as ~, which is also
# the current directory; drive C is ~/.local/share/kyt/drive_c (the default place),
# KYT='C:\Temp', and kyt, copied from the build to C:\Program, is the first on PATH.
# Nothing else of the caller's environment reaches the examples.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 KYT_BINARY PAGE.md" >&2
  exit 2
fi
kyt_binary=$1
page=$2

box="$(mktemp -d "${TMPDIR:-/tmp}/pathwarden-docs-XXXXXX")"
trap 'chmod -R u+rwx "$box" 2>/dev/null; rm -rf "$box"' EXIT
mkdir -p "$box/parts" "$box/out" "$box/home"
home="$(cd "$box/home" && pwd -P)"

# The page's commands, each as parts/N.command, parts/N.expected, parts/N.status and
# parts/N.line (where it stands on the page).
awk -v parts="$box/parts" -v page="$page" '
  function finish() {
    if (n > 0 && command_open) {
      printf "%s", expected > (parts "/" n ".expected")
      close(parts "/" n ".expected")
      command_open = 0
    }
  }
  function bad(why) { printf "%s:%d: %s\n", page, NR, why > "/dev/stderr"; failed = 1; exit 1 }
  /^```/ {
    if (!in_block) {
      in_block = 1
      runs = ($0 == "```console")
      next
    }
    if ($0 != "```") bad("a fence inside a block")
    finish()
    in_block = 0
    next
  }
  !in_block || !runs { next }
  /^\$ / {
    finish()
    n++
    command_open = 1
    expected = ""
    command = substr($0, 3)
    status = 0
    if (match(command, /# exit [0-9]+$/)) status = substr(command, RSTART + 7) + 0
    printf "%s\n", command > (parts "/" n ".command")
    printf "%d\n", status > (parts "/" n ".status")
    printf "%d\n", NR > (parts "/" n ".line")
    continuing = 1
    next
  }
  /^> / && continuing {
    printf "%s\n", substr($0, 3) >> (parts "/" n ".command")
    next
  }
  {
    if (!command_open) bad("output before any command in a console block")
    continuing = 0
    expected = expected $0 "\n"
  }
  END {
    if (failed) exit 1
    if (in_block) bad("a block that is not closed")
    finish()
    print n + 0 > (parts "/count")
  }
' "$page"

count=$(cat "$box/parts/count")
if [ "$count" -eq 0 ]; then
  echo "$page: no console example to run" >&2
  exit 1
fi

# One script of all the commands, each in a group of its own (the shell's state carries
# over), its output and status kept apart.
drive_c="$home/.local/share/kyt/drive_c"
mkdir -p "$drive_c/Program" "$drive_c/Temp"
cp "$kyt_binary" "$drive_c/Program/kyt"
script="$box/examples.sh"
: >"$script"
for ((i = 1; i <= count; i++)); do
  {
    echo "{"
    cat "$box/parts/$i.command"
    echo "} </dev/null >'$box/out/$i' 2>&1"
    echo "echo \$? >'$box/out/$i.status'"
  } >>"$script"
done

passed=() # the sanitizers' settings, where a sanitizer build runs the examples
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -z "${!name:-}" ] || passed+=("$name=${!name}")
done
(cd "$home" && env -i "${passed[@]}" HOME="$home" PATH="$drive_c/Program:/usr/bin:/bin" \
  LC_ALL=C.UTF-8 KYT_DRIVE_C="$drive_c" KYT='C:\Temp' bash "$script") ||
  { echo "$page: the examples' shell failed" >&2; exit 1; }

failures=0
for ((i = 1; i <= count; i++)); do
  line=$(cat "$box/parts/$i.line")
  want_status=$(cat "$box/parts/$i.status")
  got_status=$(cat "$box/out/$i.status" 2>/dev/null || echo "none")
  # The sandbox's home folder shows as ~, as the page writes it.
  sed "s#$home#~#g" "$box/out/$i" >"$box/out/$i.shown" 2>/dev/null || : >"$box/out/$i.shown"
  if ! diff -u --label "$page:$line (as shown)" --label "as printed" \
      "$box/parts/$i.expected" "$box/out/$i.shown"; then
    echo "$page:$line: \$ $(head -n 1 "$box/parts/$i.command"): the output differs (above)"
    failures=$((failures + 1))
  fi
  if [ "$got_status" != "$want_status" ]; then
    echo "$page:$line: \$ $(head -n 1 "$box/parts/$i.command"): exit status $got_status," \
      "not $want_status"
    failures=$((failures + 1))
  fi
done
if [ "$failures" -ne 0 ]; then
  echo "$page: $failures of the checks of $count commands failed"
  exit 1
fi
echo "$page: $count commands printed and ended as shown"
