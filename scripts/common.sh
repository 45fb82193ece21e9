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
  "${apt[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@"
  cmake --build "$BUILD"
}
