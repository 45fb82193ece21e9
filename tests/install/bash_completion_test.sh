#!/usr/bin/env bash
# kyt's bash completion, loaded after bash-completion as an interactive shell loads it:
# first the candidates that it gives (COMPREPLY) for commands, second words, options and
# file names, then whole lines typed into an interactive bash on a pseudo-terminal, where
# readline quotes the file names that the completion gives.
#
#   bash_completion_test.sh SOURCE_DIR
# bash-completion's functions are not written for set -u or set -e.
set -o pipefail
completion="$1/packaging/kyt.bash-completion"
work="$(mktemp -d "${TMPDIR:-/tmp}/pathwarden-completion-XXXXXX")" || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# An interactive bash keeps its history under HOME: here, the work directory.
export HOME="$work/home"
unset XDG_DATA_HOME HISTFILE
mkdir -p "$HOME" "$work/files/Out Box" && cd "$work/files" || exit 1
touch "Team Bank" "it's here" other
source /usr/share/bash-completion/bash_completion || exit 1
source "$completion" || exit 1

# The candidates, joined by |, for the words typed so far; the last is the one completed.
candidates() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _kyt kyt "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local IFS='|'
  echo "${COMPREPLY[*]}"
}

# Each case: the words typed, "->", the candidates expected; '' is an empty word.
while read -r line; do
  read -r -a words <<<"${line%% ->*}"
  [ "${words[-1]}" = "''" ] && words[-1]=""
  expected="${line#* -> }"
  [ "$expected" = "$line" ] && expected=""
  got="$(candidates "${words[@]}")"
  [ "$got" = "$expected" ] || fail "kyt completion of '${line%% ->*}' gave '$got', not '$expected'"
done <<'EOF'
kyt sta -> status
kyt serial ap -> append
kyt status l -> list|launch
kyt --ver -> --version
kyt set -- -> --help|--|--trace
kyt receive Editor 0 --s -> --source
kyt set DB K --h ->
kyt help ser -> serial
kyt --trace entry w -> write
kyt query Te -> Team Bank
kyt remove 'Team -> Team Bank
kyt entry write it -> it's here
kyt next-file '' -> Out Box
EOF

# The same completion under readline: the lines are typed with a tab in them, and kyt, a
# function here, shows the arguments that the shell gave it.
cat >"$work/rc" <<EOF
source /usr/share/bash-completion/bash_completion
source '$completion'
kyt() { printf 'ARG[%s]\n' "\$@"; }
EOF
typed=$'kyt query Team\\ B\t\n'$'kyt set "Team\t K V\n'$'kyt entry write it\\\'\t\n'
typed+=$'kyt next-file Ou\t\n'$'exit\n'
got="$(printf '%s' "$typed" |
  TERM=dumb timeout 30 script -qfec "bash --noprofile --rcfile '$work/rc' -i" /dev/null |
  tr -d '\r' | grep '^ARG\[' | tr '\n' ' ')"
expected="ARG[query] ARG[Team Bank] ARG[set] ARG[Team Bank] ARG[K] ARG[V] ARG[entry] "
expected+="ARG[write] ARG[it's here] ARG[next-file] ARG[Out Box/] "
[ "$got" = "$expected" ] || fail "typed with tabs, kyt got: $got"
exit $failed
