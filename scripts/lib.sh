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
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libgl-dev
  fonts-dejavu-core fonts-liberation)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev iproute2 util-linux
  nginx-light curl clang libclang-rt-14-dev dpkg-dev file ca-certificates
  lintian appstream man-db groff-base desktop-file-utils
  xvfb openbox dbus at-spi2-core x11-utils
  orca speech-dispatcher xdotool python3-pyatspi)

jobs() { nproc 2>/dev/null || echo 2; }
