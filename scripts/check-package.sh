#!/usr/bin/env bash
# The package stage of scripts/test.sh: the source release and the Debian
# packages as a distribution makes them, and what a packager checks.
#   scripts/check-package.sh DIR
# 1. scripts/package.sh DIR --check: the release tarball of the last commit,
#    unpacked (no git there), built by dpkg-buildpackage -us -uc with its
#    tests run by ctest, lintian on the .changes (no error, no warning);
# 2. the same package built again under umask 002 and 077 in other paths:
#    byte for byte the same .deb and -dbgsym .deb; and once with
#    DEB_BUILD_OPTIONS=noopt,nostrip: -O0 and the symbols kept;
# 3. the packaged program: every file dated SOURCE_DATE_EPOCH,
#    hardening-check, the autopkgtest tests of debian/tests on it;
# 4. make install and make uninstall with DESTDIR and PREFIX where PATH has
#    no apt-get, dpkg or sudo: every file that went in comes out.
# Prints one line per check; the logs stay in DIR.
# Environment: JOBS, SOURCE_DATE_EPOCH (default: the last commit's date).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/check-package.sh DIR}
jobs=${JOBS:-$(nproc)}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
mkdir -p "$dir"
out=$(cd "$dir" && pwd)

Say() { echo "check-package: $*"; }
Fail() { echo "check-package: $*" >&2; exit 1; }
for tool in hardening-check python3; do
  command -v $tool >/dev/null || Fail "$tool is missing: run scripts/setup.sh"
done

version=$(sed -n 's/^project(vornapp VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=vornapp_${version}_$arch.deb
dbgsym=vornapp-dbgsym_${version}_$arch.deb

# 2. The same package again: three rebuilds, started first to run side by
# side with the build of 1. (whose tests mostly wait on the program).
rebuild_jobs=$(((jobs + 3) / 4))
rebuilds=(umask-002 umask-077 noopt-nostrip)
rm -rf "$out/rebuild"
( umask 002 && JOBS=$rebuild_jobs scripts/package.sh "$out/rebuild/umask-002/a" ) >"$out/rebuild-umask-002.log" 2>&1 &
( umask 077 && JOBS=$rebuild_jobs scripts/package.sh "$out/rebuild/umask-077/other/path" ) >"$out/rebuild-umask-077.log" 2>&1 &
( DEB_BUILD_OPTIONS="noopt nostrip" JOBS=$rebuild_jobs scripts/package.sh "$out/rebuild/noopt-nostrip" ) >"$out/rebuild-noopt-nostrip.log" 2>&1 &
# 1. The package, from the release tarball, tests included.
JOBS=$jobs scripts/package.sh "$out" --check >"$out/check.log" 2>&1 ||
  { tail -n 40 "$out/check.log" >&2; Fail "the package build failed (log: $out/check.log)"; }
sed 's/^package: /check-package: /' "$out/check.log"
Say "top level of $dir/vornapp-$version.tar.gz: $(tar -tzf "$out/vornapp-$version.tar.gz" | awk -F/ 'NF > 1 && $2 != "" {print $2}' | sort -u | tr '\n' ' ')"

# 2. The rebuilds, compared.
wait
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
Say "the same $deb and $dbgsym under umask 022, 002 and 077 and from three build paths"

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
hardening-check "$program" >"$out/hardening-check.log" 2>&1 ||
  { cat "$out/hardening-check.log" >&2; Fail "hardening-check $deb's usr/bin/vornapp failed"; }
producer=$(Producer "$(find "$unpacked/dbgsym" -name '*.debug' | head -n 1)") || Fail "$dbgsym holds no debug information"
for flag in -fstack-clash-protection -fcf-protection -fstack-protector-strong -O2; do
  [[ $producer == *" $flag"* ]] || Fail "the program was built without $flag: $producer"
done
Say "hardening-check usr/bin/vornapp: $(grep -c ': yes' "$out/hardening-check.log") checks yes, exit 0; built with -fstack-clash-protection -fcf-protection"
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
env PATH="$noapt" DIST="$out/install-build" make --no-print-directory install DESTDIR="$out/destdir" PREFIX=/usr \
  >"$out/install.log" 2>&1 || { tail -n 30 "$out/install.log" >&2; Fail "make install without apt failed"; }
installed=$(find "$out/destdir" -type f | wc -l)
[ -x "$out/destdir/usr/bin/vornapp" ] && [ -f "$out/destdir/usr/share/doc/vornapp/docs/main-screen.svg" ] ||
  Fail "make install put no program or no README pictures in DESTDIR"
env PATH="$noapt" DIST="$out/install-build" make --no-print-directory uninstall DESTDIR="$out/destdir" PREFIX=/usr \
  >"$out/uninstall.log" 2>&1 || { tail -n 30 "$out/uninstall.log" >&2; Fail "make uninstall failed"; }
left=$(find "$out/destdir" -type f)
[ -z "$left" ] || Fail "make uninstall left $left"
Say "make install and make uninstall DESTDIR=... PREFIX=/usr without apt: $installed files in, all out"
