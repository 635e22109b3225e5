#!/usr/bin/env bash
# Bumps the version in a scratch copy of the release and checks that all
# that names it follows from CMakeLists.txt's project() alone: the program's
# --version, the manual page's .TH line, the tests that spell the version,
# and the release's name; and that the package build asks for a
# debian/changelog entry rather than build a package of another version.
#   scripts/check-version-bump.sh DIR TARBALL   (the package stage)
# Environment: JOBS.
set -euo pipefail
dir=${1:?usage: scripts/check-version-bump.sh DIR TARBALL}
tarball=${2:?usage: scripts/check-version-bump.sh DIR TARBALL}
jobs=${JOBS:-$(nproc)}
bumped=9.8.7

Say() { echo "version-bump: $*"; }
Fail() { echo "version-bump: $*" >&2; exit 1; }

rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
tar -xzf "$tarball" -C "$dir"
tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d)
cd "$tree"
# No git repository around the copy: the release tree as a user has it.
export GIT_CEILING_DIRECTORIES=$dir
old=$(scripts/version.sh)
sed -i "s/^project(vornapp VERSION $old\([ )]\)/project(vornapp VERSION $bumped\1/" CMakeLists.txt
[ "$(scripts/version.sh)" = $bumped ] || Fail "CMakeLists.txt's project() did not take the version $bumped"

cmake -S . -B build -G Ninja -DVORNAPP_BENCH=OFF >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; Fail "configuring the bumped copy failed"; }
cmake --build build -j "$jobs" --target vornapp vornapp_docs test_e2e >"$dir/build.log" 2>&1 ||
  { tail -n 40 "$dir/build.log" >&2; Fail "building the bumped copy failed"; }

line=$(build/src/vornapp --version | head -n 1)
[ "$line" = "vornapp $bumped" ] || Fail "vornapp --version says '$line', not 'vornapp $bumped'"
th=$(gzip -dc build/man/vornapp.1.gz | grep '^\.TH')
[[ $th == *"\"vornapp $bumped\""* ]] || Fail "the manual page's $th does not name vornapp $bumped"
build/tests/e2e/test_e2e --gtest_filter='*CommandLineRun*version*' >"$dir/e2e.log" 2>&1 ||
  { cat "$dir/e2e.log" >&2; Fail "the end-to-end tests of --version fail on the bumped copy"; }
ran=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$dir/e2e.log")
release=$(scripts/tarball.sh "$dir/dist" 2>/dev/null)
[ "${release##*/}" = "vornapp-$bumped.tar.gz" ] || Fail "make dist wrote ${release##*/}, not vornapp-$bumped.tar.gz"
top=$(tar -tzf "$release" | cut -d/ -f1 | sort -u)
[ "$top" = "vornapp-$bumped" ] || Fail "the release's top folder is '$top', not vornapp-$bumped"
status=0
scripts/package.sh "$dir/package" >"$dir/package.log" 2>&1 || status=$?
[ $status -ne 0 ] && grep -q "^package: debian/changelog is at .*, CMakeLists.txt at $bumped: add a changelog entry" "$dir/package.log" ||
  { cat "$dir/package.log" >&2; Fail "the package build of the bumped copy did not ask for a changelog entry"; }
Say "$old bumped to $bumped in CMakeLists.txt alone: '$line', the manual's $th, $ran --version end-to-end cases pass, make dist's ${release##*/} (top folder $top), and make package asks: $(grep -o 'add a changelog entry.*' "$dir/package.log")"
