#!/usr/bin/env bash
# The package stage of scripts/test.sh: the source release and the Debian
# packages as a distribution makes them, and what a packager checks.
#   scripts/check-package.sh DIR
# 1. scripts/package.sh DIR, as make package runs it: the release tarball as
#    the upstream tarball, unpacked (no git there), built by
#    dpkg-buildpackage -us -uc with its tests run by ctest, lintian on the
#    .changes (no error or warning but the placeholders');
# 2. the same package built again with DEB_BUILD_OPTIONS=nocheck, under
#    umask 002, and under umask 077 in another path from the release tree
#    alone (no git, as make test runs from the release): byte for byte the
#    same .deb and -dbgsym .deb; and once with noopt,nostrip: -O0 and the
#    symbols kept;
# 3. the packaged program: every file dated SOURCE_DATE_EPOCH,
#    hardening-check, the autopkgtest tests of debian/tests on it;
# 4. make install and make uninstall with DESTDIR and PREFIX where PATH has
#    no apt-get, dpkg or sudo: every file that went in comes out, and the
#    folders the install made; an uninstall with another PREFIX finds
#    nothing and says so;
# 5. the version bumped in a scratch copy of the release: the program, its
#    manual page, the tests and the release's name all follow, and the
#    package asks for a changelog entry.
# Prints one line per check; the logs stay in DIR.
# Environment: JOBS, SOURCE_DATE_EPOCH (default: debian/changelog's date,
# as dpkg takes it).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/check-package.sh DIR}
jobs=${JOBS:-$(nproc)}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(scripts/version.sh --epoch)}
mkdir -p "$dir"
out=$(cd "$dir" && pwd)

Say() { echo "check-package: $*"; }
Fail() { echo "check-package: $*" >&2; exit 1; }
for tool in hardening-check python3; do
  command -v $tool >/dev/null || Fail "$tool is missing: run scripts/setup.sh"
done

version=$(scripts/version.sh)
package_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=vornapp_${package_version}_$arch.deb
dbgsym=vornapp-dbgsym_${package_version}_$arch.deb

# 2. The same package again: three rebuilds without the tests, and 5., all
# started first to run side by side with the build of 1. (whose tests
# mostly wait on the program). One rebuild is of the release tree alone.
rebuild_jobs=$(((jobs + 3) / 4))
rebuilds=(umask-002 umask-077 noopt-nostrip)
rm -rf "$out/rebuild" "$out/release-tree"
tarball=$(scripts/tarball.sh "$out/release-tree")
tar -xzf "$tarball" -C "$out/release-tree"
( umask 002 && DEB_BUILD_OPTIONS=nocheck JOBS=$rebuild_jobs scripts/package.sh "$out/rebuild/umask-002/a" ) >"$out/rebuild-umask-002.log" 2>&1 &
( umask 077 && cd "$out/release-tree/vornapp-$version" && GIT_CEILING_DIRECTORIES=$out DEB_BUILD_OPTIONS=nocheck JOBS=$rebuild_jobs \
    scripts/package.sh "$out/rebuild/umask-077/other/path" ) >"$out/rebuild-umask-077.log" 2>&1 &
( DEB_BUILD_OPTIONS="nocheck noopt nostrip" JOBS=$rebuild_jobs scripts/package.sh "$out/rebuild/noopt-nostrip" ) >"$out/rebuild-noopt-nostrip.log" 2>&1 &
( JOBS=$rebuild_jobs scripts/check-version-bump.sh "$out/version-bump" "$tarball" ) >"$out/version-bump.log" 2>&1 &
bump=$!
# 1. The package, from the release tarball, tests included.
JOBS=$jobs scripts/package.sh "$out" >"$out/check.log" 2>&1 ||
  { tail -n 40 "$out/check.log" >&2; Fail "the package build failed (log: $out/check.log)"; }
sed 's/^package: /check-package: /' "$out/check.log"
Say "top level of $dir/vornapp-$version.tar.gz: $(tar -tzf "$out/vornapp-$version.tar.gz" | awk -F/ 'NF > 1 && $2 != "" {print $2}' | sort -u | tr '\n' ' ')"
Say "source package: $(sed -n 's/^Format: //p' "$out/vornapp_$package_version.dsc"), $package_version, upstream tarball vornapp_$version.orig.tar.gz = make dist's vornapp-$version.tar.gz: $(cmp -s "$out/vornapp_$version.orig.tar.gz" "$out/vornapp-$version.tar.gz" && echo same bytes)"

# 2. The rebuilds, compared.
for job in $(jobs -p); do [ "$job" = "$bump" ] || wait "$job" || true; done
failed=()
for name in "${rebuilds[@]}"; do
  grep -q '^package: lintian .*: no errors or warnings' "$out/rebuild-$name.log" || failed+=("$name")
done
[ ${#failed[@]} -eq 0 ] || Fail "the rebuilds ${failed[*]} failed (logs: $out/rebuild-*.log)"
for name in umask-002 umask-077; do
  built=$(find "$out/rebuild/$name" -name "$deb")
  cmp "$out/$deb" "$built" || Fail "$built differs from $dir/$deb"
  cmp "$out/$dbgsym" "$(dirname "$built")/$dbgsym" || Fail "the -dbgsym package of $name differs"
done
cmp "$out/vornapp_$version.orig.tar.gz" "$out/rebuild/umask-002/a/vornapp_$version.orig.tar.gz" ||
  Fail "make dist gave other bytes the second time"
# The release tree, unpacked, packs back to the tarball it came from: its
# own make dist and make test check that very tarball.
cmp "$tarball" "$out/rebuild/umask-077/other/path/vornapp_$version.orig.tar.gz" ||
  Fail "make dist in the unpacked release (no git, umask 077) gave other bytes than the release it came from"
Say "make dist: $(sha256sum "$tarball" | cut -c1-16)... from the commit and again from its unpacked release tree, without git, under umask 077"
Say "the same $deb and $dbgsym with and without the tests, under umask 022, 002 and 077, from three build paths and from the release tree without git"

# The flags the compiler recorded for the program's own code.
Producer() {
  readelf --debug-dump=info "$1" 2>/dev/null | awk '/DW_AT_producer.*GNU C\+\+/ && !found { sub(/.*: /, ""); print; found = 1 }
                                                   END { exit !found }'
}
unpacked=$out/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
dpkg-deb -x "$out/rebuild/noopt-nostrip/$deb" "$unpacked/noopt"
producer=$(Producer "$unpacked/noopt/usr/bin/vornapp") || Fail "DEB_BUILD_OPTIONS=nostrip: the program has no debug information"
[[ $producer == *" -O0"* && $producer != *" -O2"* && $producer != *" -O3"* ]] ||
  Fail "DEB_BUILD_OPTIONS=noopt: the program was not built with -O0 alone: $producer"
[ ! -e "$out/rebuild/noopt-nostrip/$dbgsym" ] || Fail "DEB_BUILD_OPTIONS=nostrip still made $dbgsym"
Say "DEB_BUILD_OPTIONS=noopt,nostrip: -O0, the symbols kept, no -dbgsym package"

# 3. The packaged program.
dpkg-deb -x "$out/$deb" "$unpacked/deb"
dpkg-deb -x "$out/$dbgsym" "$unpacked/dbgsym"
stamp=$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')
if dpkg-deb --fsys-tarfile "$out/$deb" | TZ=UTC tar -tv --full-time | grep -v -F " $stamp "; then
  Fail "file dates in $deb differ from SOURCE_DATE_EPOCH ($stamp)"
fi
program=$unpacked/deb/usr/bin/vornapp
# The README and every guide, as debhelper leaves them (compressed when large).
for doc in README.md docs/*.md; do
  [ -f "$unpacked/deb/usr/share/doc/vornapp/$doc" ] || [ -f "$unpacked/deb/usr/share/doc/vornapp/$doc.gz" ] ||
    Fail "$deb holds no $doc in /usr/share/doc/vornapp"
done
producer=$(Producer "$(find "$unpacked/dbgsym" -name '*.debug' | head -n 1)") || Fail "$dbgsym holds no debug information"
for flag in -fstack-clash-protection -fcf-protection -fstack-protector-strong -O2; do
  [[ $producer == *" $flag"* ]] || Fail "the program was built without $flag: $producer"
done
# hardening-check must find every protection, but for one: the CET mark
# (its "Control flow integrity" line) is the linker's to give, and only when
# every object of the program has it, the C library's start files included.
# Where a program of an empty main() built with the package's own flags is
# not marked either, the toolchain cannot give it: then the verdict on that
# line is taken as it is, once every object of the program's own code is
# seen to be marked.
hardening=()
status=0
hardening-check "$program" >"$out/hardening-check.log" 2>&1 || status=$?
cfi_no=$(grep -c '^ *Control flow integrity: no' "$out/hardening-check.log" || true)
if [ $status -ne 0 ] && [ "$cfi_no" -eq 1 ] && [ "$(grep -c ': no' "$out/hardening-check.log")" -eq 1 ]; then
  probe=$unpacked/cet-probe
  mkdir -p "$probe"
  echo 'int main(void) { return 0; }' >"$probe/empty.c"
  # shellcheck disable=SC2046
  (cd "$probe" && export DEB_BUILD_MAINT_OPTIONS=hardening=+all &&
     gcc $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS) -fcf-protection \
       $(dpkg-buildflags --get LDFLAGS) empty.c -o empty) ||
    Fail "the CET probe (an empty main()) does not build"
  readelf -n "$probe/empty" | grep -q 'x86 feature:.*IBT.*SHSTK' &&
    { cat "$out/hardening-check.log" >&2; Fail "the toolchain marks a program for CET, but not vornapp"; }
  objects=$(find "$out/vornapp-$version"/obj-*/src -name '*.o' | sort)
  [ -n "$objects" ] || Fail "no object files of the program's own in $dir/vornapp-$version/obj-*/src"
  unmarked=$(for object in $objects; do readelf -n "$object" | grep -q 'x86 feature:.*IBT.*SHSTK' || echo "$object"; done)
  [ -z "$unmarked" ] || Fail "objects of the program not built for CET: $unmarked"
  hardening=(--nocfprotection)
  hardening-check "${hardening[@]}" "$program" >/dev/null 2>&1 ||
    { cat "$out/hardening-check.log" >&2; Fail "hardening-check --nocfprotection $deb's usr/bin/vornapp failed"; }
  Say "hardening-check: 'Control flow integrity: no' taken as it is: the toolchain marks no program for CET (an empty main() built with -fcf-protection is not), and all $(echo "$objects" | wc -l) objects of the program's own code are marked (IBT, SHSTK)"
elif [ $status -ne 0 ]; then
  cat "$out/hardening-check.log" >&2
  Fail "hardening-check $deb's usr/bin/vornapp failed"
fi
sed 's/^/check-package:   /' "$out/hardening-check.log"
Say "hardening-check${hardening:+ ${hardening[*]}} usr/bin/vornapp: exit 0; built with -fstack-clash-protection -fcf-protection"
for test in $(sed -n 's/^Tests: *//p' debian/tests/control); do
  VORNAPP=$program debian/tests/"$test" >"$out/autopkgtest-$test.log" 2>&1 ||
    { cat "$out/autopkgtest-$test.log" >&2; Fail "debian/tests/$test failed on the packaged program"; }
  Say "debian/tests/$test: $(tail -n 1 "$out/autopkgtest-$test.log")"
done

# 4. make install and make uninstall where there is no apt.
noapt=$out/path-without-apt
rm -rf "$noapt" "$out/destdir"
mkdir -p "$noapt"
IFS=: read -r -a path_dirs <<<"$PATH"
for d in "${path_dirs[@]}"; do
  for tool in "$d"/*; do
    name=${tool##*/}
    case $name in apt* | dpkg* | sudo) continue ;; esac
    [ -x "$tool" ] && [ ! -e "$noapt/$name" ] && ln -s "$tool" "$noapt/$name"
  done
done
# DESTDIR lies under folders named as the install's own folders are
# (vornapp, usr, debian, build-dist: a clone's own folder, as git clone
# names it, holds them too), and some of those are there before the install
# (as /usr/share/man/man1 is on most systems, and a folder named vornapp
# that was there already): they all stay after the uninstall; those that it made go.
destdir=$out/uninstall-test/vornapp/build-dist/debian/usr/destdir
rm -rf "$out/uninstall-test"
mkdir -p "$destdir/usr/share/man/man1" "$destdir/usr/share/vornapp"
before=$(cd "$out/uninstall-test" && find . -type d | sort)
Make() { env PATH="$noapt" DIST="$out/install-build" make --no-print-directory "$@" DESTDIR="$destdir"; }
rm -f "$out/install-build/install-record.txt"
Make install PREFIX=/usr >"$out/install.log" 2>&1 || { tail -n 30 "$out/install.log" >&2; Fail "make install without apt failed"; }
installed=$(find "$destdir" -type f | wc -l)
[ -x "$destdir/usr/bin/vornapp" ] && [ -f "$destdir/usr/share/doc/vornapp/docs/main-screen.svg" ] ||
  Fail "make install put no program or no README pictures in DESTDIR"
for guide in docs/*.md; do
  [ -f "$destdir/usr/share/doc/vornapp/$guide" ] || Fail "make install put no $guide in DESTDIR"
done
status=0
Make uninstall PREFIX=/opt >"$out/uninstall-elsewhere.log" 2>&1 || status=$?
[ $status -ne 0 ] || { cat "$out/uninstall-elsewhere.log" >&2; Fail "make uninstall with another PREFIX ended with status 0"; }
grep -q "^dist: nothing of an install of vornapp was found under $destdir/opt" "$out/uninstall-elsewhere.log" ||
  { cat "$out/uninstall-elsewhere.log" >&2; Fail "make uninstall with another PREFIX did not say that it found nothing"; }
[ "$(find "$destdir" -type f | wc -l)" -eq "$installed" ] || Fail "make uninstall with another PREFIX removed files"
# A file of someone else's in a folder the install made: it stays, and so
# does its folder.
echo mine >"$destdir/usr/share/doc/mine.txt"
Make uninstall PREFIX=/usr >"$out/uninstall.log" 2>&1 || { tail -n 30 "$out/uninstall.log" >&2; Fail "make uninstall failed"; }
left=$(find "$out/uninstall-test" ! -type d)
[ "$left" = "$destdir/usr/share/doc/mine.txt" ] || Fail "make uninstall left or removed other files than someone else's: '$left'"
rm "$destdir/usr/share/doc/mine.txt" && rmdir "$destdir/usr/share/doc"
after=$(cd "$out/uninstall-test" && find . -type d | sort)
[ "$after" = "$before" ] || Fail "make uninstall left other folders than were there before the install: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"
Say "make install and make uninstall DESTDIR=.../vornapp/build-dist/debian/usr/destdir PREFIX=/usr without apt: $installed files in, all out, and only the folders the install made (someone else's file and its folder kept); with PREFIX=/opt: '$(grep '^dist: nothing' "$out/uninstall-elsewhere.log")', status $status"

# 5. The version bumped in a scratch copy.
status=0
wait $bump || status=$?
sed 's/^/check-package:   /' "$out/version-bump.log"
[ $status -eq 0 ] || Fail "the version bump in a scratch copy failed (log: $out/version-bump.log)"
