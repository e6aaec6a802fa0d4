#!/usr/bin/env bash
# exit_during_download.sh PROGRAM SERVERS: Alt+X while a download runs, on a desktop of its own
# (exit_during_download.py). Where a tool is missing it says so and ends with 77, which CTest
# counts as skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v xdotool >/dev/null || { echo "skip: xdotool is missing (scripts/test installs it)"; exit 77; }
# pyatspi belongs to Debian's own python3, which need not be the first on PATH.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "skip: python3-pyatspi is missing (scripts/test installs it)"; exit 77; }
# -B: the import of the screen reader session's helpers writes no bytecode into the source
# tree (a package built from it would take the file for source).
exec "$root/scripts/desktop" -- bash -c '
  if [ -n "${TARVOLIN_DESKTOP_MISSING:-}" ]; then
    echo "skip: $TARVOLIN_DESKTOP_MISSING"
    exit 77
  fi
  exec /usr/bin/python3 -B "$0" --program "$1" --servers "$2"
' "$here/exit_during_download.py" "$1" "$2"
