# Shared by scripts/run and scripts/test: installs the Debian packages that are missing.
# shellcheck shell=bash

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing PKG...: apt-get install the packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local noun=packages
  [ ${#missing[@]} -eq 1 ] && noun=package
  echo "Installing ${#missing[@]} $noun, this takes a minute..."
  echo "  ${missing[*]}"
  echo "Updating the package lists..."
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  apt_install "${missing[@]}"
}

# apt_install ARGS...: apt-get install (or build-dep, when the first argument is build-dep)
# with apt's progress shown one line a step, what it fetches, unpacks and sets up, so that
# an install of a minute is seen to move.
apt_install() {
  local command=install
  if [ "${1:-}" = build-dep ]; then
    command=build-dep
    shift
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get "$command" -y -q -o Dpkg::Use-Pty=0 \
    --no-install-recommends "$@" |
    awk '/^Get:[0-9]+ / { print "  fetching " $5 " " $7; fflush(); next }
         /^(Fetched|Unpacking|Setting up) / { print "  " $0; fflush() }'
}

# install_build_deps: installs what debian/control says the package needs to build, when
# dpkg-checkbuilddeps finds something missing.
install_build_deps() {
  command -v dpkg-checkbuilddeps >/dev/null || return 0
  dpkg-checkbuilddeps >/dev/null 2>&1 && return 0
  echo "Installing the package's build-dependencies (debian/control)..."
  apt_install build-dep ./
}

BUILD_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libgl-dev
  fonts-dejavu-core fonts-liberation qt6-wayland)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev iproute2 util-linux
  nginx-light curl clang libclang-rt-14-dev dpkg-dev file ca-certificates
  lintian appstream man-db groff-base desktop-file-utils debhelper devscripts
  xvfb openbox dbus at-spi2-core x11-utils
  orca speech-dispatcher xdotool python3-pyatspi
  weston wl-clipboard)

jobs() { nproc 2>/dev/null || echo 2; }
