#!/usr/bin/env bash
# check_deb.sh BUILD_DIR SOURCE_DIR VERSION HELP_PROBE BUILT_PROGRAM
#
# Builds the Debian package from the build tree with cpack and checks what a user gets:
# the file name, the files and their kinds, the control fields, the menu entry, the
# copyright file, the changelog, the manual page, the AppStream metadata, what lintian says,
# that the unpacked program answers --help and --version with no display (and refuses
# anything else), and that it finds its help file in the unpacked tree (and says so when it
# is missing).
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
maintainer=$(field Maintainer)
check "Maintainer: $maintainer" grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$maintainer"
summary=$(field Description | head -n 1)
check "Description: $summary" test -n "$summary"
# The long description: at least two lines, each wrapped within 72 columns.
field Description | tail -n +2 >"$work/description"
check "the long description has $(wc -l <"$work/description") lines" \
  test "$(wc -l <"$work/description")" -ge 2
long=$(awk 'length > 72' "$work/description")
check "the long description is wrapped at 72 columns" test -z "$long"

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
expect_entry usr/share/metainfo/tarvolin.metainfo.xml -rw-r--r--
expect_entry usr/share/man/man1/tarvolin.1.gz -rw-r--r--
expect_entry usr/share/doc/tarvolin/copyright -rw-r--r--
expect_entry usr/share/doc/tarvolin/changelog.gz -rw-r--r--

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
# expect_line FILE WHAT LINE: FILE has LINE as a whole line.
expect_line() {
  if grep -qxF -- "$3" "$1"; then pass "$2: $3"; else fail "$2 lacks '$3'"; fi
}
expect_line "$desktop" "desktop entry" '[Desktop Entry]'
expect_line "$desktop" "desktop entry" 'Type=Application'
expect_line "$desktop" "desktop entry" 'Name=Tarvolin'
expect_line "$desktop" "desktop entry" 'Exec=tarvolin'
expect_line "$desktop" "desktop entry" 'Icon=tarvolin'
expect_line "$desktop" "desktop entry" 'Categories=Network;'
comment=$(sed -n 's/^Comment=//p' "$desktop")
check "desktop entry comment: $comment" test -n "$comment"

# --- copyright -----------------------------------------------------------------------------
copyright="$root/usr/share/doc/tarvolin/copyright"
expect_line "$copyright" copyright 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
expect_line "$copyright" copyright 'Files: *'
expect_line "$copyright" copyright 'Copyright: 2026 The Tarvolin developers'
expect_line "$copyright" copyright 'License: Expat'
check "LICENSE names The Tarvolin developers" \
  grep -qxF 'Copyright (c) 2026 The Tarvolin developers' "$source_dir/LICENSE"
# The licence text of the copyright file, unfolded, is LICENSE's permission notice.
sed -n '/^License: /,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/license.deb"
sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" >"$work/license.src"
if [ -s "$work/license.src" ] && cmp -s "$work/license.src" "$work/license.deb"; then
  pass "the copyright file holds the licence text of LICENSE"
else
  diff "$work/license.src" "$work/license.deb" >&2 || true
  fail "the copyright file's licence text differs from LICENSE"
fi

# --- gzipped files: the changelog and the manual page ---------------------------------------
# gzip -9n: no file name and no time stamp in the header, so the package is reproducible.
expect_plain_gzip() {
  local file=$1 header
  header=$(od -An -tx1 -N8 "$file" | tr -d ' \n')
  # bytes: 1f 8b, method 08, flags (no FNAME bit), then a zero modification time
  if [[ $header =~ ^1f8b08(..)00000000$ ]] && (((16#${BASH_REMATCH[1]} & 8) == 0)) &&
      gzip -t "$file"; then
    pass "${file#"$root"} is gzipped without name and time"
  else
    fail "${file#"$root"} has the gzip header $header"
  fi
}
changelog="$root/usr/share/doc/tarvolin/changelog.gz"
expect_plain_gzip "$changelog"
zcat "$changelog" >"$work/changelog"
if command -v dpkg-parsechangelog >/dev/null; then
  got=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/parse.err")
  if [ "$got" = "$version" ] && [ ! -s "$work/parse.err" ]; then
    pass "the changelog's latest entry is $got"
  else
    cat "$work/parse.err" >&2
    fail "the changelog's latest entry is '$got', not $version"
  fi
else
  fail "dpkg-parsechangelog is missing (dpkg-dev)"
fi

manpage="$root/usr/share/man/man1/tarvolin.1.gz"
expect_plain_gzip "$manpage"
if command -v man >/dev/null; then
  complaints=$(MANWIDTH=80 man -l "$manpage" 2>&1 >/dev/null) || true
  check "man -l renders the manual page without warnings" test -z "$complaints"
  [ -z "$complaints" ] || echo "$complaints" >&2
  MANWIDTH=80 man -l "$manpage" 2>/dev/null >"$work/man.txt"
  for want in 'NAME' 'SYNOPSIS' 'DESCRIPTION' 'OPTIONS' 'URL LIST' 'FILES' 'EXIT STATUS' \
      'tarvolin - check a list of web addresses for a piece of text' \
      'tarvolin --help | --version' '/usr/share/tarvolin/TARVOLIN.HLP' \
      "Tarvolin $version"; do
    if grep -qF -- "$want" "$work/man.txt"; then
      pass "manual page: $want"
    else
      fail "the manual page does not say '$want'"
    fi
  done
else
  fail "man is missing (man-db)"
fi

# --- AppStream metadata ---------------------------------------------------------------------
metainfo="$root/usr/share/metainfo/tarvolin.metainfo.xml"
if command -v appstreamcli >/dev/null; then
  if appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1; then
    pass "appstreamcli validates the metainfo"
  else
    cat "$work/appstream.log" >&2
    fail "appstreamcli does not validate the metainfo"
  fi
else
  fail "appstreamcli is missing (appstream)"
fi
for want in '<launchable type="desktop-id">tarvolin.desktop</launchable>' \
    '<project_license>MIT</project_license>' '<name>Tarvolin</name>' \
    "<release version=\"$version\"" '<category>Network</category>' '<screenshot type="default">'; do
  if grep -qF -- "$want" "$metainfo"; then pass "metainfo: $want"; else fail "metainfo lacks $want"; fi
done
if command -v desktop-file-validate >/dev/null; then
  if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && [ ! -s "$work/desktop.log" ]; then
    pass "desktop-file-validate accepts the menu entry"
  else
    cat "$work/desktop.log" >&2
    fail "desktop-file-validate complains about the menu entry"
  fi
fi

# --- the command line, with no display -------------------------------------------------------
# No DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM: a program that made its window (or
# only its toolkit's application object) first would abort here instead of answering.
answer() {
  local status=0
  (cd "$empty" && timeout 30 env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$root/usr/bin/tarvolin" "$@") \
    >"$work/cli.out" 2>"$work/cli.err" || status=$?
  echo "$status"
}
empty="$work/empty"
mkdir "$empty"
status=$(answer --version)
if [ "$status" = 0 ] && [ "$(cat "$work/cli.out")" = "Tarvolin $version" ] && [ ! -s "$work/cli.err" ]; then
  pass "tarvolin --version prints 'Tarvolin $version' and exits 0 with no display"
else
  cat "$work/cli.out" "$work/cli.err" >&2
  fail "tarvolin --version ended with $status"
fi
status=$(answer --help)
cp "$work/cli.out" "$work/usage"
if [ "$status" = 0 ] && head -n 1 "$work/usage" | grep -qx 'Usage: tarvolin \[--help | --version\]' &&
    grep -q -- '--version' "$work/usage" && [ ! -s "$work/cli.err" ]; then
  pass "tarvolin --help prints the usage and exits 0 with no display"
else
  cat "$work/cli.out" "$work/cli.err" >&2
  fail "tarvolin --help ended with $status"
fi
for wrong in --bogus -x sample.url "--help --version"; do
  # shellcheck disable=SC2086  # the last case is two arguments
  status=$(answer $wrong)
  if [ "$status" = 2 ] && [ ! -s "$work/cli.out" ] &&
      head -n 1 "$work/cli.err" | grep -q '^tarvolin: ' &&
      cmp -s <(tail -n +2 "$work/cli.err") "$work/usage"; then
    pass "tarvolin $wrong: one line of error, the usage, exit 2"
  else
    cat "$work/cli.out" "$work/cli.err" >&2
    fail "tarvolin $wrong ended with $status"
  fi
done

# --- lintian ----------------------------------------------------------------------------------
# No error and no warning; each informational tag left must be explained in Packaging.cmake.
if command -v lintian >/dev/null; then
  status=0
  lintian --pedantic --display-info --display-experimental --tag-display-limit 0 "$deb" \
    >"$work/lintian.log" 2>"$work/lintian.err" || status=$?
  cat "$work/lintian.log"
  # It exits with 1 when it reports an error, with 2 and more when it could not run.
  if [ "$status" -gt 1 ] || grep -v 'root privileges is not recommended' "$work/lintian.err" |
      grep -q .; then
    cat "$work/lintian.err" >&2
    fail "lintian did not run through (status $status)"
  elif grep -q '^[EW]: ' "$work/lintian.log"; then
    fail "lintian reports errors or warnings"
  elif grep -qv '^[IPXNO]: \|^$' "$work/lintian.log"; then
    fail "lintian said something unexpected"
  else
    pass "lintian --pedantic reports no error and no warning"
  fi
  for tag in $(sed -n 's/^[IPX]: tarvolin: \([a-z0-9-]*\).*/\1/p' "$work/lintian.log" | sort -u); do
    if grep -q "^#.*\b$tag\b" "$source_dir/cmake/Packaging.cmake"; then
      pass "lintian's $tag is explained in cmake/Packaging.cmake"
    else
      fail "lintian's $tag is not explained in cmake/Packaging.cmake"
    fi
  done
else
  fail "lintian is missing"
fi

# --- the program finds its help in the unpacked tree ----------------------------------------
# The probe sits where the program sits, and runs in an empty folder, so neither the
# working directory nor the build tree can lend it a help file.
cp "$probe" "$root/usr/bin/tarvolin-help-probe"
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
