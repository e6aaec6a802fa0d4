#!/usr/bin/env bash
# orca_session.sh PROGRAM SERVERS REPORT: one keyboard-only session through the program under
# the screen reader Orca (orca_session.py), on a desktop of its own. Where a tool is missing
# it says so and ends with 77, which CTest counts as skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
skip() {
  echo "skip: $*"
  echo "Screen reader session skipped: $*" >"$3"
  exit 77
}
report=$3
command -v xdotool >/dev/null || skip "xdotool is missing (scripts/test installs it)" "" "$report"
# pyatspi belongs to Debian's own python3, which need not be the first on PATH.
[ -x /usr/bin/python3 ] || skip "/usr/bin/python3 is missing" "" "$report"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  skip "python3-pyatspi is missing (scripts/test installs it)" "" "$report"
exec "$root/scripts/desktop" --orca - -- bash -c '
  if [ -n "${TARVOLIN_DESKTOP_MISSING:-}" ]; then
    echo "skip: $TARVOLIN_DESKTOP_MISSING"
    echo "Screen reader session skipped: $TARVOLIN_DESKTOP_MISSING" >"$4"
    exit 77
  fi
  exec /usr/bin/python3 "$0" --program "$1" --servers "$2" --report "$4"
' "$here/orca_session.py" "$1" "$2" "" "$report"
