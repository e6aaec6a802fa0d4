#!/usr/bin/env bash
# check_deb.sh BUILD_DIR SOURCE_DIR VERSION HELP_PROBE BUILT_PROGRAM
#
# Builds the Debian package from the build tree with cpack and checks what a user gets:
# the file name, the files and their kinds, the control fields, the menu entry, and that
# the program finds its help file in the unpacked tree (and says so when it is missing).
# With TARVOLIN_PACKAGE_INSTALL=1, on a throwaway machine only, it also installs the
# package, opens the help from the installed tree, starts the installed program offscreen,
# and removes the package again.
set -euo pipefail

build_dir=$1
source_dir=$2
version=$3
probe=$4
built_program=$5

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# check WHAT CMD...: passes WHAT when CMD succeeds.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# --- the help file beside the built program -----------------------------------------------
built_help="$(dirname "$built_program")/TARVOLIN.HLP"
if cmp -s "$source_dir/data/TARVOLIN.HLP" "$built_help"; then
  pass "the help file lies beside the built program"
else
  fail "no copy of data/TARVOLIN.HLP at $built_help"
fi

# --- build the package ----------------------------------------------------------------------
if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/out/tarvolin_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  ls -l "$work/out" >&2
  echo "FAIL: cpack made no tarvolin_${version}_${arch}.deb" >&2
  exit 1
fi
pass "package $(basename "$deb")"

# --- control fields -------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  local name=$1 want=$2 got
  got=$(field "$name")
  if [ "$got" = "$want" ]; then pass "$name: $got"; else fail "$name is '$got', not '$want'"; fi
}
expect_field Package tarvolin
expect_field Version "$version"
expect_field Section net
expect_field Architecture "$arch"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  # A release may add a suffix to a library package's name (libqt6core6t64).
  if grep -Eq "(^|, )${lib}[a-z0-9]*( \(|,|$)" <<<"$depends"; then
    pass "Depends names $lib"
  else
    fail "Depends does not name $lib"
  fi
done
check "Maintainer: $(field Maintainer)" test -n "$(field Maintainer)"
summary=$(field Description | head -n 1)
check "Description: $summary" test -n "$summary"

# --- file list ------------------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{ print $1, $NF }' >"$work/contents"
expect_entry() {
  local path=$1 mode=${2:-}
  local line
  line=$(awk -v p="./$path" '$2 == p' "$work/contents")
  if [ -z "$line" ]; then
    fail "the package lacks /$path"
  elif [ -n "$mode" ] && [ "${line%% *}" != "$mode" ]; then
    fail "/$path has mode ${line%% *}, not $mode"
  else
    pass "/$path"
  fi
}
expect_entry usr/bin/tarvolin -rwxr-xr-x
expect_entry usr/share/tarvolin/TARVOLIN.HLP -rw-r--r--
expect_entry usr/share/applications/tarvolin.desktop -rw-r--r--
sizes=(16 32 48 64 128 256)
for s in "${sizes[@]}"; do
  expect_entry "usr/share/icons/hicolor/${s}x${s}/apps/tarvolin.png" -rw-r--r--
done
expect_entry usr/share/icons/hicolor/scalable/apps/tarvolin.svg -rw-r--r--

# --- unpacked contents ----------------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"

# "ELF 64-bit LSB pie executable" or "ELF 32-bit LSB executable", as the toolchain builds it.
if file -b "$root/usr/bin/tarvolin" | grep -q '^ELF .*executable'; then
  pass "/usr/bin/tarvolin is an ELF executable"
else
  fail "/usr/bin/tarvolin is $(file -b "$root/usr/bin/tarvolin")"
fi
if cmp -s "$source_dir/data/TARVOLIN.HLP" "$root/usr/share/tarvolin/TARVOLIN.HLP"; then
  pass "the installed help file is data/TARVOLIN.HLP"
else
  fail "the installed help file differs from data/TARVOLIN.HLP"
fi
for s in "${sizes[@]}"; do
  kind=$(file -b "$root/usr/share/icons/hicolor/${s}x${s}/apps/tarvolin.png")
  if grep -q "^PNG image data, $s x $s," <<<"$kind"; then
    pass "icon ${s}x${s}"
  else
    fail "icon ${s}x${s} is: $kind"
  fi
done
if grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/tarvolin.svg"; then
  pass "scalable icon is SVG"
else
  fail "the scalable icon is not SVG"
fi

desktop="$root/usr/share/applications/tarvolin.desktop"
expect_line() {
  if grep -qxF -- "$1" "$desktop"; then pass "desktop entry: $1"; else fail "desktop entry lacks '$1'"; fi
}
expect_line '[Desktop Entry]'
expect_line 'Type=Application'
expect_line 'Name=Tarvolin'
expect_line 'Exec=tarvolin'
expect_line 'Icon=tarvolin'
expect_line 'Categories=Network;'
comment=$(sed -n 's/^Comment=//p' "$desktop")
check "desktop entry comment: $comment" test -n "$comment"

# --- the program finds its help in the unpacked tree ----------------------------------------
# The probe sits where the program sits, and runs in an empty folder, so neither the
# working directory nor the build tree can lend it a help file.
cp "$probe" "$root/usr/bin/tarvolin-help-probe"
empty="$work/empty"
mkdir "$empty"
run_probe() { (cd "$empty" && timeout 60 "$1") >"$work/probe.out" 2>&1; }

if run_probe "$root/usr/bin/tarvolin-help-probe"; then
  found=$(sed -n 's/^help file: //p' "$work/probe.out")
  want=$(realpath "$root/usr/share/tarvolin/TARVOLIN.HLP")
  if [ -n "$found" ] && [ "$(realpath "$found")" = "$want" ]; then
    pass "help opens at context 0 from /usr/share/tarvolin/TARVOLIN.HLP"
  else
    fail "help came from '$found', not $want"
  fi
else
  cat "$work/probe.out" >&2
  fail "the help did not open at context 0 in the unpacked tree"
fi

# Without the data folder the help engine must say that the file is missing.
mv "$root/usr/share/tarvolin" "$root/usr/share/tarvolin.away"
status=0
run_probe "$root/usr/bin/tarvolin-help-probe" || status=$?
if [ "$status" = 3 ] && grep -q 'Cannot find the help file' "$work/probe.out"; then
  pass "a missing help file is reported"
else
  cat "$work/probe.out" >&2
  fail "with no help file the probe ended with $status, not the missing-file report"
fi
mv "$root/usr/share/tarvolin.away" "$root/usr/share/tarvolin"

# --- install onto this machine, only when it is a throwaway one ------------------------------
if [ "${TARVOLIN_PACKAGE_INSTALL:-0}" = 1 ]; then
  installed_probe=/usr/bin/tarvolin-help-probe
  uninstall() {
    rm -f "$installed_probe"
    dpkg -r tarvolin >/dev/null 2>&1 || true
  }
  trap 'uninstall; cleanup' EXIT
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" \
      >"$work/apt.log" 2>&1; then
    pass "apt-get installed the package"
    check "/usr/bin/tarvolin installed" test -x /usr/bin/tarvolin
    cp "$probe" "$installed_probe"
    if run_probe "$installed_probe" && grep -qx 'help file: /usr/share/tarvolin/TARVOLIN.HLP' "$work/probe.out"; then
      pass "the installed program opens /usr/share/tarvolin/TARVOLIN.HLP at context 0"
    else
      cat "$work/probe.out" >&2
      fail "the installed layout does not give the help at context 0"
    fi
    # The installed program itself starts offscreen and stays up until it is ended.
    (cd "$empty" && exec /usr/bin/tarvolin) >"$work/run.log" 2>&1 &
    pid=$!
    sleep 3
    if kill -0 "$pid" 2>/dev/null; then
      pass "the installed program starts offscreen"
      kill "$pid"
      wait "$pid" 2>/dev/null || true
    else
      status=0
      wait "$pid" || status=$?
      cat "$work/run.log" >&2
      fail "the installed program ended at start with $status"
    fi
  else
    cat "$work/apt.log" >&2
    fail "apt-get could not install the package"
  fi
else
  echo "note: not installed onto this machine (set TARVOLIN_PACKAGE_INSTALL=1 on a throwaway one)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all package checks passed"
