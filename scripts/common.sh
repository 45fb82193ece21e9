# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# Sourced, not run. Works as root on a fresh Debian 12 machine; elsewhere it uses sudo
# when a package is missing.

PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libgl-dev fonts-dejavu-core desktop-file-utils appstream dpkg-dev file)
# What only the test stages need: lintian checks the Debian packages, bash-completion loads
# kyt's completion for its test, bindfs serves a folder through FUSE as a folder on another
# machine is served, and Xvfb is a display for the window to lose.
TEST_PACKAGES=(lintian bash-completion bindfs xvfb)
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PATHWARDEN_BUILD:-$ROOT/build}"

ensure_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Another apt (an engineer's, the system's daily update) may hold the lock: wait for it.
  local apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600)
  update_lists "${apt[@]}"
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# update_lists APT...: runs APT update, and runs it again every APT_WAIT_PAUSE seconds (5)
# while it fails because another apt holds the lock of the package lists, which
# DPkg::Lock::Timeout does not cover, for up to the same ten minutes.
update_lists() {
  local said waited="" deadline=$((SECONDS + 600))
  until said="$("$@" update -qq 2>&1)"; do
    if [[ $said != *"/var/lib/apt/lists/lock"* ]] || [ $SECONDS -ge $deadline ]; then
      printf '%s\n' "$said" >&2
      return 1
    fi
    [ -n "$waited" ] || echo "Waiting for another apt, which holds the lock of the package lists"
    waited=1
    sleep "${APT_WAIT_PAUSE:-5}"
  done
  [ -z "$said" ] || printf '%s\n' "$said"
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@"
  cmake --build "$BUILD"
}
