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
  local before status=0 sudo=""
  before=$(installed_packages)
  # What came is listed even when the install failed or left a service enabled.
  without_new_services apt_install "${missing[@]}" || status=$?
  record_installed "$list" "$before"
  [ "$(id -u)" = 0 ] || sudo="sudo "
  echo "What this installed is listed in $list; '${sudo}apt-get purge \$(cat $list)' removes it."
  return "$status"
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
# timer, a system bus, sockets for every user's session or scripts for the boot. While CMD
# runs, a policy-rc.d refuses every service start (unless the machine has a policy of its
# own); afterwards every system unit, user unit and init script that CMD enabled is
# disabled again (systemctl, which works on the files whether systemd runs or not, with
# --global for the units of every user; update-rc.d for init scripts), and what became of
# each is said from how the machine is then. It returns CMD's status, or 1 when something
# stayed enabled.
#
# TARVOLIN_SERVICES_ROOT names another root to work on (empty: the machine's own), as a
# test of this does with a scratch root.
without_new_services() {
  local root=${TARVOLIN_SERVICES_ROOT:-} placed=0 status=0 before
  local policy=$root/usr/sbin/policy-rc.d
  before=$(enabled_services)
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# scripts/test: no service starts during its install\nexit 101\n' |
      as_root tee "$policy" >/dev/null
    as_root chmod 755 "$policy"
    placed=1
  fi
  # An install broken off leaves no policy behind, and nothing enabled by what it did do.
  # shellcheck disable=SC2064 # the policy's name is known now; BEFORE is read when it runs
  trap "[ $placed = 0 ] || as_root rm -f '$policy'; disable_new_services \"\$before\"; exit 130" \
    INT TERM
  "$@" || status=$?
  [ "$placed" = 0 ] || as_root rm -f "$policy"
  trap - INT TERM
  disable_new_services "$before" || [ "$status" != 0 ] || status=1
  return "$status"
}

# disable_new_services BEFORE: disables what is enabled now and was not in BEFORE (as
# enabled_services gives it), then says of each what it is now; 1 when any stayed enabled.
disable_new_services() {
  local root=${TARVOLIN_SERVICES_ROOT:-} new now kind name level link left=0 sudo=""
  local -a systemctl=(systemctl --quiet)
  [ "$(id -u)" = 0 ] || sudo="sudo "
  [ -z "$root" ] || systemctl+=(--root="$root")
  new=$(LC_ALL=C comm -13 <(echo "$1") <(enabled_services))
  [ -n "$new" ] || return 0
  local -A levels=()
  while read -r kind name level; do
    case $kind in
      system) as_root "${systemctl[@]}" disable "$name" >/dev/null 2>&1 ;;
      user) as_root "${systemctl[@]}" --global disable "$name" >/dev/null 2>&1 ;;
      sysv) levels[$name]+=" $level" ;;
    esac
  done <<<"$new"
  for name in "${!levels[@]}"; do
    # shellcheck disable=SC2086 # the runlevels, one word each
    as_root env DPKG_ROOT="$root" update-rc.d "$name" disable ${levels[$name]} >/dev/null 2>&1
  done
  # What the tools left (where there is no systemctl, or update-rc.d cannot work on the
  # root) is done by hand, as they do it: a unit's links go; an init script's start links
  # become stop links, the record that it is off, which an upgrade's "update-rc.d
  # defaults" keeps (with no link at all it would start again).
  while read -r kind name level; do
    case $kind in
      system | user) remove_unit_links "$root/etc/systemd/$kind" "$name" ;;
      sysv)
        for link in "$root/etc/rc$level.d/"S[0-9][0-9]"$name"; do
          [ ! -L "$link" ] || as_root mv "$link" "${link%/*}/K${link##*/S}"
        done ;;
    esac
  done < <(LC_ALL=C comm -12 <(echo "$new") <(enabled_services))
  now=$(enabled_services)
  while read -r kind name; do
    local these="" still="" what
    if [ "$kind" = sysv ]; then
      these=$(awk -v n="$name" '$1 == "sysv" && $2 == n { printf " %s", $3 }' <<<"$new")
      still=$(awk -v n="$name" '$1 == "sysv" && $2 == n { printf " %s", $3 }' <<<"$now")
    elif grep -qxF "$kind $name" <<<"$now"; then
      still=yes
    fi
    case $kind in
      system) what="$name came enabled with the install" ;;
      user) what="$name came enabled for every user with the install" ;;
      sysv) what="init script $name came enabled with the install (runlevels${these})" ;;
    esac
    if [ -z "$still" ]; then
      echo "  $what; it is disabled again$(stopped_note "$kind" "$name")"
      continue
    fi
    left=1
    case $kind in
      system) echo "  $what and is still enabled: '${sudo}systemctl disable $name' turns it off" ;;
      user) echo "  $what and is still enabled: '${sudo}systemctl --global disable $name'" \
        "turns it off" ;;
      sysv) echo "  $what and is still enabled (runlevels${still}): '${sudo}update-rc.d $name" \
        "disable${still}' turns it off" ;;
    esac
  done < <(awk '{ print $1, $2 }' <<<"$new" | LC_ALL=C sort -u)
  return "$left"
}

# remove_unit_links DIR UNIT: the links by which a target of DIR wants, requires or
# upholds UNIT go.
remove_unit_links() {
  local link
  for link in "$1"/*.wants/"$2" "$1"/*.requires/"$2" "$1"/*.upholds/"$2"; do
    [ ! -L "$link" ] || as_root rm -f "$link"
  done
}

# stopped_note KIND NAME: where systemd runs the machine, a system unit that the install
# started after all (the machine's own policy-rc.d allowed it) is stopped, and said so.
stopped_note() {
  [ "$1" = system ] && [ -z "${TARVOLIN_SERVICES_ROOT:-}" ] && [ -d /run/systemd/system ] ||
    return 0
  if systemctl --quiet is-active "$2" 2>/dev/null; then
    if as_root systemctl stop "$2" >/dev/null 2>&1; then
      echo "; it had been started, and is stopped"
    else
      echo "; it runs: 'sudo systemctl stop $2' stops it"
    fi
  fi
}

# enabled_services: what starts by itself, one a line, sorted: "system UNIT" for every
# system unit that a target wants, requires or upholds, "user UNIT" for every user unit
# that one does for every user, and "sysv NAME LEVEL" for every init script started in a
# runlevel of the boot (S, 2 to 5).
enabled_services() {
  local root=${TARVOLIN_SERVICES_ROOT:-} kind level
  {
    for kind in system user; do
      find "$root/etc/systemd/$kind" -mindepth 2 -maxdepth 2 -type l \( -path '*.wants/*' -o \
        -path '*.requires/*' -o -path '*.upholds/*' \) -printf "$kind %f\n" 2>/dev/null || true
    done
    for level in S 2 3 4 5; do
      find "$root/etc/rc$level.d" -mindepth 1 -maxdepth 1 -name 'S[0-9][0-9]?*' \
        -printf "sysv %f $level\n" 2>/dev/null || true
    done | sed 's/^sysv S[0-9][0-9]/sysv /'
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
  local status=0
  before=$(installed_packages)
  without_new_services apt_install build-dep ./ || status=$?
  record_installed "$list" "$before"
  return "$status"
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
