# Sourced by the tests of what is installed and packaged: a work directory of the test's own,
# removed when it ends, how a step fails the test, and cpack.

work="$(mktemp -d "${TMPDIR:-/tmp}/pathwarden-test-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# package GENERATOR BUILD_DIR OUTPUT_DIR: the build's packages of that kind, made by cpack.
package() {
  cpack -G "$1" --config "$2/CPackConfig.cmake" -B "$3" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G $1 failed"; }
}
