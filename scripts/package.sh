#!/usr/bin/env bash
# Builds the Debian source and binary packages from the source release, as a
# distribution would, and checks them with lintian:
#   scripts/package.sh DIR [--check]
# The release (scripts/tarball.sh; without git, a copy of this tree less its
# build directories) is unpacked in DIR/vornapp-VERSION, its files made
# 0644 or 0755 whatever the umask, and `dpkg-buildpackage -us -uc` run
# there (debian/rules); the packages, the .changes and the rest land in DIR.
# lintian checks the .changes: any error or warning fails. Without --check
# the build is nocheck (no tests, so no test tools needed); with it the
# tests are built and run by ctest inside the package build.
# Environment: JOBS; DEB_BUILD_OPTIONS (noopt, nostrip ... are kept);
# SOURCE_DATE_EPOCH (else dpkg takes debian/changelog's date).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/package.sh DIR [--check]}
check=no
[ "${2:-}" = --check ] && check=yes
jobs=${JOBS:-$(nproc)}
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null ||
    { echo "package: $tool is missing: apt-get install dpkg-dev debhelper lintian" >&2; exit 1; }
done

version=$(sed -n 's/^project(vornapp VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "$version" = "$changelog_version" ] ||
  { echo "package: debian/changelog is at $changelog_version, CMakeLists.txt at $version: add a changelog entry (dch -v $version)" >&2; exit 1; }

mkdir -p "$dir"
src=$dir/vornapp-$version
rm -rf "$src" "$dir"/vornapp_"$version"[._]* "$dir"/vornapp-dbgsym_"$version"_*
if git rev-parse --verify -q HEAD >/dev/null 2>&1; then
  tarball=$(scripts/tarball.sh "$dir")
  echo "package: source release $tarball"
  tar -xzf "$tarball" -C "$dir" --no-same-owner
else
  echo "package: no git repository: packaging this tree, less its build directories"
  mkdir -p "$src"
  tar -cf - --exclude=./build --exclude='./build-*' --exclude='./obj-*' --exclude=./.git . | tar -xf - -C "$src" --no-same-owner
fi
chmod -R u+rwX,go+rX,go-w "$src"

options=${DEB_BUILD_OPTIONS:-}
profiles=()
if [ $check = no ]; then
  options="$options nocheck"
  profiles=(-Pnocheck)
fi
# The release is built as it would be anywhere else: no git repository
# around it either.
export GIT_CEILING_DIRECTORIES
GIT_CEILING_DIRECTORIES=$(cd "$dir" && pwd)
log=$GIT_CEILING_DIRECTORIES/package.log
echo "package: dpkg-buildpackage -us -uc${profiles:+ ${profiles[*]}} in $src (DEB_BUILD_OPTIONS='${options# }'; log: $log)"
(cd "$src" && DEB_BUILD_OPTIONS="${options# }" dpkg-buildpackage -us -uc -j"$jobs" "${profiles[@]}") >"$log" 2>&1 ||
  { tail -n 60 "$log" >&2; echo "package: dpkg-buildpackage failed; the whole output is in $log" >&2; exit 1; }
grep -E '^[0-9]+% tests passed|^Total Test time' "$log" | sed 's/^/package:   /' || true

changes=$dir/vornapp_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
for file in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes"); do
  echo "package: $dir/$file"
done
# A build asked for unstripped (nostrip) has what lintian reports as an error.
lint=()
[[ " $options " == *" nostrip "* ]] && lint=(--suppress-tags unstripped-binary-or-object)
status=0
lintian --fail-on error,warning "${lint[@]}" "$changes" >"$dir/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$dir/lintian.log" || true
[ $status -eq 0 ] || { echo "package: lintian found errors or warnings in $changes" >&2; exit 1; }
echo "package: lintian $changes: no errors or warnings"
