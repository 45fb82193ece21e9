#!/usr/bin/env bash
# kyt's help, its manual page and its reference page name the same commands with the same
# arguments, each in its own form:
#
#   reference_test.sh KYT_BINARY KYT.1.IN KYT.MD
#
# - the help: every command that `kyt --help` lists, with the usage line that
#   `kyt COMMAND --help` prints ("usage: kyt [--trace] serial add DATABANK KEY VALUE INDEX");
# - kyt(1): every .B or .BI line that opens an item (.TP) in its COMMANDS section
#   (.BI "serial add " "DATABANK KEY VALUE INDEX"), without "kyt [--trace] ";
# - docs/kyt.md: every heading "### `kyt ...`", which is the whole usage line.
#
# A command in the help that either page lacks, one that a page documents and kyt does not
# know, and arguments that differ all fail, each named.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 KYT_BINARY KYT.1.IN KYT.MD" >&2
  exit 2
fi
kyt=$1
manual=$2
page=$3
work="$(mktemp -d "${TMPDIR:-/tmp}/pathwarden-reference-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# kyt --help and COMMAND --help read no file and write none; HOME is kept away all the same.
export HOME="$work" KYT_DRIVE_C="$work/c" KYT='C:\Temp'
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# The help: the commands are the lines of the command list, which stand between the
# usage and "Options:", indented by two spaces; their words are the leading lower-case ones.
"$kyt" --help >"$work/help"
sed -n '/^[A-Z].*:$/,/^Options:$/p' "$work/help" |
  sed -n 's/^  \([a-z][a-z-]*\( [a-z][a-z-]*\)*\)\( .*\)\?$/\1/p' >"$work/commands"
[ -s "$work/commands" ] || fail "found no command in kyt --help"
: >"$work/help.usages"
while read -r -a words; do
  usage="$("$kyt" "${words[@]}" --help | head -n 1)"
  [[ $usage == "usage: kyt "* ]] || fail "kyt ${words[*]} --help began with: $usage"
  echo "${usage#usage: }" >>"$work/help.usages"
done <"$work/commands"

# kyt(1): the line after each .TP in the COMMANDS section, its fonts and escapes undone.
awk '
  /^\.SH / { in_commands = ($0 == ".SH COMMANDS"); next }
  !in_commands { next }
  /^\.TP/ { item = 1; next }
  item && /^\.BI? / {
    macro = $1
    rest = substr($0, length(macro) + 2)
    text = ""
    while (rest != "") {
      if (substr(rest, 1, 1) == "\"") {
        end = index(substr(rest, 2), "\"")
        token = substr(rest, 2, end - 1)
        rest = substr(rest, end + 2)
      } else {
        end = index(rest, " ")
        if (end == 0) end = length(rest) + 1
        token = substr(rest, 1, end - 1)
        rest = substr(rest, end)
      }
      sub(/^ +/, "", rest)
      # .B sets its words apart as a line of text does; .BI joins them, changing font.
      text = text ((macro == ".B" && text != "") ? " " : "") token
    }
    gsub(/\\f[RIBP]/, "", text)
    gsub(/\\-/, "-", text)
    gsub(/\\e/, "\\", text)
    print text
  }
  { item = 0 }
' "$manual" >"$work/manual.calls"
[ -s "$work/manual.calls" ] || fail "found no command in the COMMANDS section of $manual"

# docs/kyt.md: the usage line of each "### `kyt ...`" heading.
sed -n 's/^### `\(kyt .*\)`$/\1/p' "$page" >"$work/page.usages"
[ -s "$work/page.usages" ] || fail "found no heading ### \`kyt ...\` in $page"

# compare WHAT_HELP_HAS WHAT_DOC_HAS DOC: each line of one that the other lacks.
compare() {
  local missing extra
  missing="$(LC_ALL=C comm -23 <(LC_ALL=C sort "$1") <(LC_ALL=C sort "$2"))"
  extra="$(LC_ALL=C comm -13 <(LC_ALL=C sort "$1") <(LC_ALL=C sort "$2"))"
  [ -z "$missing" ] || fail "$3 lacks what kyt's help shows:"$'\n'"$missing"
  [ -z "$extra" ] || fail "$3 documents what kyt's help does not show:"$'\n'"$extra"
  [ "$(LC_ALL=C sort "$2" | uniq -d)" = "" ] || fail "$3 documents a command twice"
}
sed 's/^kyt \(\[--trace\] \)\?//' "$work/help.usages" >"$work/help.calls"
compare "$work/help.calls" "$work/manual.calls" "$manual"
compare "$work/help.usages" "$work/page.usages" "$page"

[ "$failed" -eq 0 ] || exit 1
echo "$(wc -l <"$work/help.usages") commands: the help, $manual and $page agree"
