#!/usr/bin/env bash
# check_deb.sh SOURCE_DIR VERSION HELP_PROBE
#
# Builds the Debian source and binary packages from a clean copy of the source tree and its
# upstream tarball with `dpkg-buildpackage -us -uc`, twice, in two folders of different
# names and at two times, one build running the project's tests as a build chroot does (no
# network namespace: the tests that open no socket run, the others are skipped with the
# reason) and one with DEB_BUILD_OPTIONS=nocheck, and checks what a packager and a user
# get: the tests ran and passed, the two builds give byte-identical .debs;
# lintian --pedantic on the .changes (source and binary) reports no error and no warning,
# and each tag it still shows or that debian/ overrides is explained there; hardening-check
# finds the hardening of the installed program; every unit was compiled with Debian's -O2;
# and in the package: the files and their kinds, the control fields, the menu entry, the
# copyright file, the changelog, the manual page, the AppStream metadata, that the unpacked
# program answers --help and --version with no display (and refuses anything else), and
# that it finds its help file in the unpacked tree (and says so when it is missing).
# With TARVOLIN_PACKAGE_INSTALL=1, on a throwaway machine only, it also installs the
# package, opens the help from the installed tree, starts the installed program offscreen,
# and removes the package again.
#
# Without the packaging tools, or with build-dependencies missing, it says why and exits 77,
# which CTest counts as skipped.
set -euo pipefail

source_dir=$1
version=$2
probe=$3
# The package's version: the project's, with the Debian revision of debian/changelog.
package_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)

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
skip() {
  echo "skipped: $*"
  exit 77
}

# --- the tools -------------------------------------------------------------------------------
for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian \
    hardening-check:devscripts appstreamcli:appstream man:man-db \
    desktop-file-validate:desktop-file-utils readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is missing (install ${tool#*:})"
done
if ! unmet=$(cd "$source_dir" && dpkg-checkbuilddeps 2>&1); then
  skip "build-dependencies missing (apt-get build-dep ./ installs them):" \
    "$(sed -n 's/.*[Uu]nmet build dependencies: //p' <<<"$unmet")"
fi

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
# What the tools leave in the temporary folder (lintian leaves files of its cache there)
# goes with the work folder.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"

# --- a clean copy of the source tree, twice ------------------------------------------------
# What git tracks, or would (untracked files that are not ignored), as the working tree has
# it; no build folder, no .git. Outside a git checkout: everything but the build folders.
copy_source() {
  local to=$1
  mkdir -p "$to"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -xf - -C "$to"
  else
    (cd "$source_dir" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$to"
  fi
}
# Two folders whose paths differ in name and length: a path that slipped into the package
# would make the two .debs differ.
one="$work/one"
two="$work/second-build/elsewhere"
copy_source "$one/tarvolin-$version"
copy_source "$two/tarvolin-$version"
# A build folder left in a checkout, as scripts/test leaves one, stays out of the source
# package (debian/source/options).
# The upstream tarball, which 3.0 (quilt) builds on: the tree without debian/, its dates
# and owners fixed, so that both builds have the same.
epoch=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)
tar -C "$one" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
  --exclude="tarvolin-$version/debian" -cJf "$one/tarvolin_$version.orig.tar.xz" \
  "tarvolin-$version"
cp "$one/tarvolin_$version.orig.tar.xz" "$two/"
mkdir -p "$one/tarvolin-$version/build/left-over"
echo 'not part of the source' >"$one/tarvolin-$version/build/left-over/CMakeCache.txt"

# --- build them -------------------------------------------------------------------------------
# The first build runs the tests as a build chroot lets them run: TARVOLIN_NETNS=none makes
# scripts/netns find no network namespace, as the kernel refuses one to a chrooted ordinary
# user. The second builds without the tests (nocheck). Both run at once, each with half
# the processors (at most 3, six compilers in all on a machine that others share): on a
# small machine they take no longer than one after the other, on a larger one half as long.
# SOURCE_DATE_EPOCH is not set here: dpkg-buildpackage takes it from debian/changelog.
cores=$(nproc 2>/dev/null || echo 2)
per_build=$((cores / 2))
[ "$per_build" -ge 1 ] || per_build=1
[ "$per_build" -le 3 ] || per_build=3
build() {
  (cd "$1/tarvolin-$version" &&
    env -u SOURCE_DATE_EPOCH TARVOLIN_NETNS=none DEB_BUILD_OPTIONS="$2 parallel=$per_build" \
      dpkg-buildpackage -us -uc) >"$1/build.log" 2>&1
}
build "$one" "" &
first=$!
# A second later, so that a time stamp taken from the clock would differ too.
sleep 1
build "$two" nocheck &
second=$!
built=0
for b in "$first:$one" "$second:$two"; do
  if wait "${b%%:*}"; then
    built=$((built + 1))
  else
    tail -n 40 "${b#*:}/build.log" >&2
    fail "dpkg-buildpackage -us -uc failed in ${b#*:}"
  fi
done
[ "$built" = 2 ] || exit 1

arch=$(dpkg --print-architecture)
changes="$one/tarvolin_${package_version}_${arch}.changes"
deb="$one/tarvolin_${package_version}_${arch}.deb"
dbgsym="$one/tarvolin-dbgsym_${package_version}_${arch}.deb"
debian_tar="$one/tarvolin_${package_version}.debian.tar.xz"
for f in "$one/tarvolin_${package_version}.dsc" "$debian_tar" "$changes" "$deb" "$dbgsym"; do
  check "dpkg-buildpackage made $(basename "$f")" test -f "$f"
done
[ -f "$deb" ] || exit 1
check "the version $package_version is the project's $version with a Debian revision" \
  grep -Eqx "$version-[0-9]+" <<<"$package_version"
# The source package is the upstream tarball and debian/ beside it, nothing of a build.
tar -tJf "$debian_tar" >"$work/debian.list"
check "the Debian tarball holds debian/rules" grep -qx "debian/rules" "$work/debian.list"
check "the Debian tarball holds debian/ alone" bash -c "! grep -v '^debian/' '$work/debian.list'"
check "the Debian tarball holds no patch" bash -c "! grep -q '^debian/patches/.' '$work/debian.list'"
check "the .dsc names the upstream tarball" \
  grep -q " tarvolin_${version}.orig.tar.xz\$" "$one/tarvolin_${package_version}.dsc"

# --- the tests of the package build ---------------------------------------------------------
log="$one/build.log"
ran=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p' "$log")
skipped=$(grep -c '(Skipped)$' "$log" || true)
check "the build ran the tests, and none failed (${ran#* } run or skipped, $skipped skipped)" \
  test "${ran% *}" = 0 -a "${ran#* }" -gt "$skipped"
for suite in UrlLineTest ChunkSearchTest ResultFileTest ListBoxTest; do
  check "the build ran the tests of $suite, which open no socket" \
    grep -Eq "Test +#[0-9]+: ([^ ]*/)?$suite\\.[^ ]* .*Passed" "$log"
done
# debian/rules counts the skips by their reasons: every one of them, each with a reason.
counted=$(sed -n 's/^\([0-9]*\) tests skipped, by the reason each gave:$/\1/p' "$log")
by_reason=$(sed -n '/^[0-9]* tests skipped, by the reason each gave:$/,/^[^ ]/p' "$log" |
  sed -n 's/^ *\([0-9][0-9]*\)  \(.\)/\1 \2/p')
sum=$(awk '{ n += $1 } END { print n + 0 }' <<<"$by_reason")
check "the build counted all $skipped skips by their reasons ($counted counted, $sum by reason)" \
  test "$counted" = "$skipped" -a "$sum" = "$skipped"
unexplained=$(grep -c ' no reason given$' <<<"$by_reason" || true)
check "every skip was counted with the reason its test gave" test "$unexplained" = 0
# What each test printed is in the build folder's test log, which stays.
check "the others were skipped, each saying why" \
  grep -q '^Skipped: no private network namespace can be made here (TARVOLIN_NETNS=none)' \
  "$one/tarvolin-$version"/obj-*/Testing/Temporary/LastTest.log
check "the nocheck build ran no test" bash -c "! grep -q 'tests passed' '$two/build.log'"

# --- the two builds give the same bytes -------------------------------------------------------
for f in "$deb" "$dbgsym"; do
  name=$(basename "$f")
  if cmp -s "$f" "$two/$name"; then
    pass "$name is byte for byte the same from both folders"
  else
    fail "$name differs between the two builds"
    for side in one two; do
      dir=$one
      [ "$side" = two ] && dir=$two
      mkdir -p "$work/differ/$side"
      dpkg-deb -c "$dir/$name" >"$work/differ/$side/contents"
      dpkg-deb -x "$dir/$name" "$work/differ/$side/root"
    done
    diff "$work/differ/one/contents" "$work/differ/two/contents" >&2 || true
    diff -r "$work/differ/one/root" "$work/differ/two/root" >&2 || true
  fi
done
changelog_date=$(dpkg-parsechangelog -l "$one/tarvolin-$version/debian/changelog" -S Timestamp)
deb_date=$(LC_ALL=C TZ=UTC ar tv "$deb" | awk 'NR == 1 { print $4, $5, $6, $7 }')
check "the .deb's members are dated from debian/changelog ($deb_date)" \
  test "$(LC_ALL=C date -u -d "@$changelog_date" '+%b %-d %H:%M %Y')" = "$deb_date"

# --- how the program was compiled -------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
debug_file=$(find "$work/dbgsym/usr/lib/debug" -name '*.debug' | head -n 1)
readelf --debug-dump=info "$debug_file" 2>/dev/null | sed -n 's/.*DW_AT_producer.*: GNU /GNU /p' |
  sort -u >"$work/producers"
units=$(readelf --debug-dump=info "$debug_file" 2>/dev/null | grep -c 'DW_AT_producer' || true)
check "the debug symbols name the compiler of $units units" test "$units" -gt 10
check "every unit was compiled with -O2 and none with -O3" \
  bash -c "grep -q -- ' -O2' '$work/producers' && ! grep -v -- ' -O2' '$work/producers' | grep -q . &&
    ! grep -q -- ' -O3' '$work/producers'"
hardening-check "$root/usr/bin/tarvolin" >"$work/hardening.log" 2>&1 || true
cat "$work/hardening.log"
for feature in 'Position Independent Executable' 'Stack protected' 'Read-only relocations' \
    'Immediate binding'; do
  check "hardening-check: $feature: yes" grep -q "^ $feature: yes" "$work/hardening.log"
done
# Fortification turns a call into its checked form only where the compiler knows the size of
# the buffer and cannot prove the call safe, so hardening-check may find no checked call
# although the flag was given ("no, only unprotected functions found"): what it prints is
# shown above. That the flag was given is shown by the compile flags of the package build.
# The compile flags of the package build, as CMake was given them (the build folder stays
# after dpkg-buildpackage): the libraries and the program.
cat "$one/tarvolin-$version"/obj-*/src/CMakeFiles/tarvolin_*.dir/flags.make \
  "$one/tarvolin-$version"/obj-*/src/app/CMakeFiles/tarvolin.dir/flags.make 2>/dev/null |
  grep '^CXX_FLAGS' >"$work/flags" || true
check "the flags of $(wc -l <"$work/flags") targets each fortify (-D_FORTIFY_SOURCE=2), with -O2" \
  bash -c "[ \$(wc -l <'$work/flags') -ge 4 ] && ! grep -v -- '-D_FORTIFY_SOURCE=2' '$work/flags' &&
    ! grep -v -- ' -O2 ' '$work/flags' && ! grep -q -- '-O3' '$work/flags'"

# --- lintian, on the source and the binary packages ---------------------------------------------
# No error and no warning, and every tag that is left explained (below).
status=0
lintian --pedantic --display-info --display-experimental --show-overrides \
  --tag-display-limit 0 "$changes" >"$work/lintian.log" 2>"$work/lintian.err" || status=$?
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
  pass "lintian --pedantic on the .changes reports no error and no warning"
fi
check "the .changes names the source package, so lintian checks it too" \
  grep -q " tarvolin_${package_version}.dsc\$" "$changes"
# A tag that debian/ overrides is shown with the comment above its override (lintian prints
# it as N: lines just before the tag); any other tag must be named in a comment in debian/.
awk '/^O: / && prev !~ /^N: / { print } { prev = $0 }' "$work/lintian.log" >"$work/bare-overrides"
check "each override in debian/ says why, above it" test ! -s "$work/bare-overrides"
for tag in $(sed -n 's/^[IPX]: [^ :]*\( source\)\?: \([a-z0-9-]*\).*/\2/p' \
    "$work/lintian.log" | sort -u); do
  if grep -rqs "^#.*\b$tag\b" "$source_dir/debian"; then
    pass "lintian's $tag is explained in debian/"
  else
    fail "lintian's $tag is not explained in debian/"
  fi
done

# --- control fields -------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  local name=$1 want=$2 got
  got=$(field "$name")
  if [ "$got" = "$want" ]; then pass "$name: $got"; else fail "$name is '$got', not '$want'"; fi
}
expect_field Package tarvolin
expect_field Version "$package_version"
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

# --- the installed package's test suite (autopkgtest) --------------------------------------
# Every package that scripts/test installs for the tests, the installed suite needs too
# (debian/tests/control), but for those it builds with (@builddeps@ and the compilers),
# those of the benchmarks and the fuzz targets, which it does not build, those of the
# package test, which it leaves out, and util-linux, which every Debian has.
not_for_suite=(build-essential cmake pkg-config qt6-base-dev libgl-dev libxcb1-dev googletest libgtest-dev
  libgmock-dev libbenchmark-dev curl clang libclang-rt-14-dev dpkg-dev file ca-certificates
  lintian appstream man-db groff-base desktop-file-utils debhelper devscripts util-linux)
# shellcheck source=scripts/lib.sh
wanted=$(source "$source_dir/scripts/lib.sh" &&
  printf '%s\n' "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" | sort -u)
suite_depends=$(awk '/^Tests: suite$/ { on = 1; next } on && /^[A-Z][a-z-]*:/ { dep = /^Depends:/ }
  on && /^$/ { exit } on && dep' "$source_dir/debian/tests/control" |
  sed 's/^Depends://' | tr ',' '\n' | sed 's/^[[:space:]]*//; s/[[:space:]].*//' | grep . | sort -u)
missing=$(while read -r p; do
  case " ${not_for_suite[*]} " in *" $p "*) continue ;; esac
  grep -qx "$p" <<<"$suite_depends" || printf ' %s' "$p"
done <<<"$wanted")
check "the autopkgtest suite depends on every package the tests need${missing:+ (missing:$missing)}" \
  test -z "$missing"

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
metainfo_name=org.example.tarvolin.metainfo.xml
expect_entry usr/bin/tarvolin -rwxr-xr-x
expect_entry usr/share/tarvolin/TARVOLIN.HLP -rw-r--r--
expect_entry usr/share/applications/tarvolin.desktop -rw-r--r--
sizes=(16 32 48 64 128 256)
for s in "${sizes[@]}"; do
  expect_entry "usr/share/icons/hicolor/${s}x${s}/apps/tarvolin.png" -rw-r--r--
done
expect_entry usr/share/icons/hicolor/scalable/apps/tarvolin.svg -rw-r--r--
expect_entry "usr/share/metainfo/$metainfo_name" -rw-r--r--
expect_entry usr/share/man/man1/tarvolin.1.gz -rw-r--r--
expect_entry usr/share/doc/tarvolin/copyright -rw-r--r--
expect_entry usr/share/doc/tarvolin/changelog.Debian.gz -rw-r--r--
expect_entry usr/share/doc/tarvolin/examples/sample.url -rw-r--r--

# --- unpacked contents ----------------------------------------------------------------------
# "ELF 64-bit LSB pie executable" or "ELF 32-bit LSB executable", as the toolchain builds it;
# stripped, its symbols in the -dbgsym package.
kind=$(file -b "$root/usr/bin/tarvolin")
if grep -q '^ELF .*executable' <<<"$kind" && grep -q ', stripped$' <<<"$kind"; then
  pass "/usr/bin/tarvolin is a stripped ELF executable"
else
  fail "/usr/bin/tarvolin is $kind"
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
if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && [ ! -s "$work/desktop.log" ]; then
  pass "desktop-file-validate accepts the menu entry"
else
  cat "$work/desktop.log" >&2
  fail "desktop-file-validate complains about the menu entry"
fi

# --- copyright -----------------------------------------------------------------------------
copyright="$root/usr/share/doc/tarvolin/copyright"
check "the package's copyright file is debian/copyright" \
  cmp -s "$source_dir/debian/copyright" "$copyright"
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

# --- the changelog and the manual page --------------------------------------------------------
changelog="$root/usr/share/doc/tarvolin/changelog.Debian.gz"
check "the installed changelog is debian/changelog" \
  cmp -s <(zcat "$changelog") "$source_dir/debian/changelog"
got=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version 2>"$work/parse.err")
if [ "${got%-*}" = "$version" ] && [ ! -s "$work/parse.err" ]; then
  pass "debian/changelog's latest entry is the project's version $version ($got)"
else
  cat "$work/parse.err" >&2
  fail "debian/changelog's latest entry is '$got', not the project's version $version"
fi

manpage="$root/usr/share/man/man1/tarvolin.1.gz"
check "the manual page is gzipped" gzip -t "$manpage"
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

# --- AppStream metadata ---------------------------------------------------------------------
# validate-tree checks the installed tree as a software centre reads it: the metainfo file,
# its name against its component id, and the menu entry it launches.
metainfo="$root/usr/share/metainfo/$metainfo_name"
if appstreamcli validate-tree --no-net --pedantic "$root" >"$work/appstream.log" 2>&1 &&
    ! grep -q '^[EWI]: ' "$work/appstream.log"; then
  pass "appstreamcli validate-tree accepts the installed tree"
else
  cat "$work/appstream.log" >&2
  fail "appstreamcli validate-tree complains about the installed tree"
fi
check "the metainfo file is named after its component id" \
  grep -qxF "  <id>${metainfo_name%.metainfo.xml}</id>" "$metainfo"
for want in '<launchable type="desktop-id">tarvolin.desktop</launchable>' \
    '<project_license>MIT</project_license>' '<name>Tarvolin</name>' \
    "<release version=\"$version\"" '<category>Network</category>' '<screenshot type="default">'; do
  if grep -qF -- "$want" "$metainfo"; then pass "metainfo: $want"; else fail "metainfo lacks $want"; fi
done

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
    rm -f "$installed_probe"
    if DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tarvolin >"$work/apt.log" 2>&1 &&
        [ ! -e /usr/bin/tarvolin ]; then
      pass "apt-get remove tarvolin removes it again"
    else
      cat "$work/apt.log" >&2
      fail "apt-get remove tarvolin did not remove it"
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
