#!/usr/bin/env bash
# The scripts' apt-get update waits while another apt holds the lock of the package lists,
# and fails at once for anything else: a stand-in for apt-get answers as apt does.
#
#   apt_wait_test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
source "$1/scripts/common.sh"
export APT_WAIT_PAUSE=0

# fake_apt update -qq: fails as apt-get fails while the lists are locked for the first
# $locked calls, then with $then_error when it is set, else succeeds. Counts its calls.
fake_apt() {
  echo >>"$work/calls"
  local calls
  calls="$(wc -l <"$work/calls")"
  if [ "$calls" -le "$locked" ]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    return 100
  fi
  [ -z "$then_error" ] || { echo "$then_error" >&2; return 100; }
  echo "lists updated"
}

# case LOCKED THEN_ERROR STATUS CALLS: update_lists with the stand-in ends with STATUS after
# CALLS calls.
case_() {
  locked=$1 then_error=$2
  : >"$work/calls"
  local status=0
  update_lists fake_apt >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$3" ] || fail "locked $1, then '$2': ended with $status, not $3"
  [ "$(wc -l <"$work/calls")" -eq "$4" ] || fail "locked $1, then '$2': $(wc -l <"$work/calls") calls"
}

case_ 0 "" 0 1
grep -qx "lists updated" "$work/out" || fail "what apt said is not passed on"
case_ 3 "" 0 4
[ "$(grep -c "Waiting for another apt" "$work/out")" -eq 1 ] || fail "the wait is not said once"
case_ 0 "E: The repository is not signed." 1 1
grep -q "not signed" "$work/err" || fail "the error is not passed on"
case_ 2 "E: The repository is not signed." 1 3
echo "ok"
