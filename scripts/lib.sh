# Shared by scripts/run and scripts/test: installs the Debian packages that are missing.
# shellcheck shell=bash

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing LIST PKG...: apt-get install the packages that are not installed yet, and
# add the name of every package that this install brought (dependencies included) to the
# file LIST, so that `apt-get purge $(cat LIST)` takes exactly those away again.
install_missing() {
  local list=$1 missing=() p
  shift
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
  local before
  before=$(installed_packages)
  without_new_services apt_install "${missing[@]}"
  record_installed "$list" "$before"
  echo "What this installed is listed in $list; 'sudo apt-get purge \$(cat $list)' removes it."
}

# record_installed LIST BEFORE: adds to LIST every package installed now that was not in the
# list BEFORE (one name a line, as installed_packages gives).
record_installed() {
  mkdir -p "$(dirname "$1")"
  { [ ! -f "$1" ] || cat "$1"
    comm -13 <(echo "$2") <(installed_packages); } | sort -u >"$1.new"
  mv "$1.new" "$1"
}

installed_packages() {
  dpkg-query -W -f='${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' |
    sort
}

# without_new_services CMD...: runs the install CMD so that it leaves no service of the
# machine running or enabled that was not before. The tests run what they need (nginx, a
# D-Bus session, Xvfb) themselves, in namespaces of their own, and want no server of the
# machine's: nginx's package would enable one on port 80 of every interface, others a
# timer or a system bus. While CMD runs, a policy-rc.d refuses every service start (unless
# the machine has a policy of its own); afterwards every unit and init script that CMD
# enabled is disabled again (systemctl, which works on the files when systemd is not
# running, or else the links removed; update-rc.d for init scripts), and named.
without_new_services() {
  local policy=/usr/sbin/policy-rc.d placed=0 status=0 before unit
  before=$(enabled_services)
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# scripts/test: no service starts during its install\nexit 101\n' |
      as_root tee "$policy" >/dev/null
    as_root chmod 755 "$policy"
    placed=1
    trap 'as_root rm -f /usr/sbin/policy-rc.d; exit 130' INT TERM
  fi
  "$@" || status=$?
  if [ "$placed" = 1 ]; then
    as_root rm -f "$policy"
    trap - INT TERM
  fi
  while read -r kind unit; do
    [ -n "$unit" ] || continue
    echo "  $unit came enabled with the install; it stays disabled and stopped"
    case $kind in
      systemd) as_root systemctl disable --quiet "$unit" >/dev/null 2>&1 ||
        as_root find /etc/systemd/system -mindepth 2 -maxdepth 2 -name "$unit" -type l -delete ;;
      sysv) as_root update-rc.d "$unit" disable >/dev/null 2>&1 || true ;;
    esac
  done < <(LC_ALL=C comm -13 <(echo "$before") <(enabled_services))
  return "$status"
}

# enabled_services: "systemd UNIT" for every unit that a target wants or requires, and
# "sysv NAME" for every init script started in a runlevel, one a line, sorted.
enabled_services() {
  {
    find /etc/systemd/system -mindepth 2 -maxdepth 2 -type l \
      \( -path '*.wants/*' -o -path '*.requires/*' \) -printf 'systemd %f\n' 2>/dev/null || true
    { find /etc/rc2.d /etc/rc3.d /etc/rc4.d /etc/rc5.d -name 'S[0-9][0-9]*' -printf '%f\n' \
      2>/dev/null || true; } | sed 's/^S[0-9]*/sysv /'
  } | LC_ALL=C sort -u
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

# install_build_deps LIST: installs what debian/control says the package needs to build, when
# dpkg-checkbuilddeps finds something missing, and adds what it brought to LIST as above.
install_build_deps() {
  local list=$1 before
  command -v dpkg-checkbuilddeps >/dev/null || return 0
  dpkg-checkbuilddeps >/dev/null 2>&1 && return 0
  echo "Installing the package's build-dependencies (debian/control)..."
  before=$(installed_packages)
  without_new_services apt_install build-dep ./
  record_installed "$list" "$before"
}

BUILD_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libgl-dev libxcb1-dev
  fonts-dejavu-core fonts-liberation qt6-wayland)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev iproute2 util-linux
  nginx-light curl clang libclang-rt-14-dev dpkg-dev file ca-certificates
  lintian appstream man-db groff-base desktop-file-utils debhelper devscripts
  xvfb openbox dbus at-spi2-core x11-utils
  orca speech-dispatcher xdotool python3-pyatspi
  weston wl-clipboard)
# The other desktops of scripts/desktop: GNOME's window manager, two monitors (xrandr), the
# dark theme (Qt's GTK theme), and another program that holds the keys (xterm).
TEST_PACKAGES+=(metacity x11-xserver-utils qt6-gtk-platformtheme xterm)
# scripts/test reads the tests' report (JUnit XML) with it.
TEST_PACKAGES+=(python3)
# The German locale's source and the system's German messages, for the test that the
# program's reasons stay English under it.
TEST_PACKAGES+=(locales libc-l10n)

jobs() { nproc 2>/dev/null || echo 2; }
