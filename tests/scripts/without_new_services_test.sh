#!/usr/bin/env bash
# without_new_services_test.sh WAY: the install's service handling (without_new_services of
# scripts/lib.sh) on a scratch root of its own, around the install of a fake package that
# enables what packages enable: a system unit, a user unit for every user, an init script
# of the boot (rcS) and one of runlevels 2 to 5. The root already had a unit and an init
# script enabled, which must stay so. WAY is how the disabling is done:
#
#   systemctl     with systemctl, as on a machine with systemd installed (update-rc.d cannot
#                 work on a scratch root: it reads the scripts' headers from this machine's
#                 /etc/init.d, so the init scripts' links are turned by hand, as it does)
#   no-systemctl  without systemctl, as on a minimal machine that has none
#   no-effect     every change answers success and is not made: what is said must come
#                 from what the root is afterwards, and the status must be 1
#
# It checks what the function says, its status, what the install saw of the policy that
# refuses service starts, and the links of the root afterwards. Ends with 0 when all
# holds, 1 when not, 77 (skipped) where WAY cannot be tried here.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/lib.sh
source "$here/../../scripts/lib.sh"
way=${1:?usage: without_new_services_test.sh systemctl|no-systemctl|no-effect}

skip() {
  echo "skip: $*"
  exit 77
}
command -v update-rc.d >/dev/null || skip "update-rc.d (init-system-helpers) is missing"
# With insserv installed update-rc.d renumbers the machine's own boot links, whatever root
# it is given.
if [ -x /usr/lib/insserv/insserv ] || [ -x /sbin/insserv ]; then
  skip "insserv is installed: update-rc.d would work on this machine's own boot links"
fi
if [ "$way" = systemctl ]; then
  command -v systemctl >/dev/null || skip "systemctl (systemd) is missing"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvolin-services.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
export TARVOLIN_SERVICES_ROOT=$root
# Everything happens inside the scratch root, which this test owns.
as_root() { "$@"; }

case $way in
  systemctl) ;;
  no-systemctl) systemctl() { return 127; } ;;  # as the shell answers for a missing one
  no-effect) as_root() { return 0; } ;;          # every change answers success, and is not made
  *) echo "unknown way: $way" >&2; exit 2 ;;
esac

# The root: the unit files and init scripts that packages put in place, and what was
# enabled before the install.
unit() {  # unit PATH WANTED-BY
  mkdir -p "$(dirname "$1")"
  printf '[Unit]\nDescription=%s\n\n[Service]\nExecStart=/bin/true\n\n[Install]\nWantedBy=%s\n' \
    "$(basename "$1")" "$2" >"$1"
}
init_script() {  # init_script NAME START-LEVELS STOP-LEVELS
  mkdir -p "$root/etc/init.d"
  printf '#!/bin/sh\n### BEGIN INIT INFO\n# Provides: %s\n# Required-Start:\n# Required-Stop:\n# Default-Start: %s\n# Default-Stop: %s\n# Short-Description: %s\n### END INIT INFO\nexit 0\n' \
    "$1" "$2" "$3" "$1" >"$root/etc/init.d/$1"
  chmod 755 "$root/etc/init.d/$1"
}
mkdir -p "$root/usr/sbin" "$root/etc/systemd/system/multi-user.target.wants"
unit "$root/lib/systemd/system/fake-old.service" multi-user.target
ln -s /lib/systemd/system/fake-old.service "$root/etc/systemd/system/multi-user.target.wants/"
unit "$root/lib/systemd/system/fake.service" multi-user.target
unit "$root/usr/lib/systemd/user/fake-agent.socket" sockets.target
init_script fake-old "2 3 4 5" "0 1 6"
init_script fake-boot "S" ""
init_script fake-daemon "2 3 4 5" "0 1 6"
DPKG_ROOT=$root command update-rc.d fake-old defaults >/dev/null
if [ "$way" = no-effect ]; then
  # The machine's own policy, which the function must leave as it is.
  printf '#!/bin/sh\nexit 0\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
fi

# The fake package's install: what its maintainer scripts do (deb-systemd-helper's links,
# "update-rc.d defaults"), after asking the policy whether its service may start, as
# invoke-rc.d does. It fails if told to.
fake_install() {
  if [ -x "$root/usr/sbin/policy-rc.d" ]; then
    "$root/usr/sbin/policy-rc.d" fake-daemon start
    echo "$?" >"$scratch/policy-answer"
  fi
  ln -s /lib/systemd/system/fake.service "$root/etc/systemd/system/multi-user.target.wants/"
  mkdir -p "$root/etc/systemd/user/sockets.target.wants"
  ln -s /usr/lib/systemd/user/fake-agent.socket "$root/etc/systemd/user/sockets.target.wants/"
  DPKG_ROOT=$root command update-rc.d fake-boot defaults >/dev/null
  DPKG_ROOT=$root command update-rc.d fake-daemon defaults >/dev/null
  return "${1:-0}"
}

failed=0
expect() {  # expect WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failed=1
  fi
}
links() {  # links PATTERN...: the names of the links that match, sorted
  local path
  for path in "$@"; do [ -L "$path" ] && echo "${path#"$root"}"; done | sort
}

install_status=0
[ "$way" = no-systemctl ] && install_status=3
said=$(without_new_services fake_install "$install_status")
status=$?
echo "without_new_services said:"
sed 's/^/    /' <<<"$said"

case $way in
  systemctl | no-systemctl)
    wanted_said="  fake.service came enabled with the install; it is disabled again
  init script fake-boot came enabled with the install (runlevels S); it is disabled again
  init script fake-daemon came enabled with the install (runlevels 2 3 4 5); it is disabled again
  fake-agent.socket came enabled for every user with the install; it is disabled again"
    wanted_status=$install_status
    wanted_links="/etc/rc2.d/K01fake-daemon
/etc/rc2.d/S01fake-old
/etc/rc3.d/K01fake-daemon
/etc/rc3.d/S01fake-old
/etc/rc4.d/K01fake-daemon
/etc/rc4.d/S01fake-old
/etc/rc5.d/K01fake-daemon
/etc/rc5.d/S01fake-old
/etc/rcS.d/K01fake-boot
/etc/systemd/system/multi-user.target.wants/fake-old.service" ;;
  no-effect)
    sudo=""
    [ "$(id -u)" = 0 ] || sudo="sudo "
    wanted_said="  fake.service came enabled with the install and is still enabled: '${sudo}systemctl disable fake.service' turns it off
  init script fake-boot came enabled with the install (runlevels S) and is still enabled (runlevels S): '${sudo}update-rc.d fake-boot disable S' turns it off
  init script fake-daemon came enabled with the install (runlevels 2 3 4 5) and is still enabled (runlevels 2 3 4 5): '${sudo}update-rc.d fake-daemon disable 2 3 4 5' turns it off
  fake-agent.socket came enabled for every user with the install and is still enabled: '${sudo}systemctl --global disable fake-agent.socket' turns it off"
    wanted_status=1
    wanted_links="/etc/rc2.d/S01fake-daemon
/etc/rc2.d/S01fake-old
/etc/rc3.d/S01fake-daemon
/etc/rc3.d/S01fake-old
/etc/rc4.d/S01fake-daemon
/etc/rc4.d/S01fake-old
/etc/rc5.d/S01fake-daemon
/etc/rc5.d/S01fake-old
/etc/rcS.d/S01fake-boot
/etc/systemd/system/multi-user.target.wants/fake-old.service
/etc/systemd/system/multi-user.target.wants/fake.service
/etc/systemd/user/sockets.target.wants/fake-agent.socket" ;;
esac

expect "it says what became of each unit and script the install enabled, and only those" \
  [ "$said" = "$wanted_said" ]
[ "$said" = "$wanted_said" ] || diff <(echo "$wanted_said") <(echo "$said") | sed 's/^/    /'
expect "its status is $wanted_status" [ "$status" = "$wanted_status" ]
now_links=$(links "$root"/etc/rc[S2345].d/* "$root"/etc/systemd/system/*.wants/* \
  "$root"/etc/systemd/user/*.wants/*)
expect "the root's start links afterwards: what it had before, and what stayed enabled" \
  [ "$now_links" = "$wanted_links" ]
[ "$now_links" = "$wanted_links" ] || diff <(echo "$wanted_links") <(echo "$now_links") |
  sed 's/^/    /'
if [ "$way" = no-effect ]; then
  expect "the machine's own policy-rc.d is as it was" \
    [ "$(cat "$root/usr/sbin/policy-rc.d")" = "$(printf '#!/bin/sh\nexit 0')" ]
else
  expect "during the install the policy refused the service's start (101)" \
    [ "$(cat "$scratch/policy-answer" 2>/dev/null)" = 101 ]
  expect "afterwards no policy-rc.d is left" [ ! -e "$root/usr/sbin/policy-rc.d" ]
fi
exit "$failed"
