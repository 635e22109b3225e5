#!/usr/bin/env bash
# Builds the Debian source and binary packages from the source release, as a
# distribution would, and checks them with lintian:
#   scripts/package.sh DIR       (make package; the package stage of make test)
# The release (scripts/tarball.sh) is the upstream tarball: it is copied to
# DIR/vornapp_VERSION.orig.tar.gz, unpacked in DIR/vornapp-VERSION, and
# `dpkg-buildpackage -us -uc` run there (debian/rules, source format
# 3.0 (quilt)), tests included: the packages, the .changes and the rest land
# in DIR. There is one recipe: the same commit gives the same packages here
# as in make test, dated at debian/changelog's newest entry.
# lintian (pedantic, info and experimental tags shown) checks the .changes:
# any error or warning fails, but for the ones the packaging's placeholders
# give (below), which are shown for what they are.
# Environment: JOBS; DEB_BUILD_OPTIONS (nocheck, noopt, nostrip, parallel
# are honoured by debian/rules); SOURCE_DATE_EPOCH (default: the changelog's
# date, as dpkg takes it).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/package.sh DIR}
jobs=${JOBS:-$(nproc)}
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null ||
    { echo "package: $tool is missing: apt-get install dpkg-dev debhelper lintian" >&2; exit 1; }
done

# The warnings lintian rightly gives while debian/ holds placeholders: the
# first upload's changelog entry closes the ITP bug as "#NNNNNN", as there is
# no real maintainer yet to file one (docs/building.md, Packaging), so no bug is closed
# and that is not a bug number.
placeholder_tags=(initial-upload-closes-no-bugs wrong-bug-number-in-closes)

version=$(scripts/version.sh)
package_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "${package_version%-*}" = "$version" ] && [ "${package_version%-*}" != "$package_version" ] ||
  { echo "package: debian/changelog is at $package_version, CMakeLists.txt at $version: add a changelog entry (dch -v $version-1)" >&2; exit 1; }
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}

mkdir -p "$dir"
src=$dir/vornapp-$version
orig=$dir/vornapp_$version.orig.tar.gz
rm -rf "$src" "$dir"/vornapp_"$package_version"[._]* "$dir"/vornapp-dbgsym_"$package_version"_*
tarball=$(scripts/tarball.sh "$dir")
cp -f "$tarball" "$orig"
echo "package: upstream tarball $orig (the release $tarball)"
tar -xzf "$orig" -C "$dir" --no-same-owner
chmod -R u+rwX,go+rX,go-w "$src"

options=${DEB_BUILD_OPTIONS:-}
profiles=()
[[ " $options " == *" nocheck "* ]] && profiles=(-Pnocheck)
# The release is built as it would be anywhere else: no git repository
# around it either.
export GIT_CEILING_DIRECTORIES
GIT_CEILING_DIRECTORIES=$(cd "$dir" && pwd)
log=$GIT_CEILING_DIRECTORIES/package.log
# The FTN peers that the tests judge by (binkd, crashmail) are build
# dependencies, as a distribution's build installs them; here they may be
# unpacked instead (scripts/setup.sh: their packages start a service), in
# VORNAPP_FTN_PEERS, where the tests look. Then the build dependencies are
# checked without them, and dpkg-buildpackage checks none again.
check=()
peers=${VORNAPP_FTN_PEERS:-}
if [ ${#profiles[@]} -eq 0 ] && [ -x "$peers/usr/sbin/binkd" ] && [ -x "$peers/usr/bin/crashmail" ]; then
  # shellcheck disable=SC2016
  deps=$(perl -MDpkg::Control::Info -e 'print Dpkg::Control::Info->new($ARGV[0])->get_source->{"Build-Depends"}' debian/control |
           tr '\n' ' ' | tr ',' '\n' | grep -Ev '^ *(binkd|crashmail)( |$)' | paste -sd, -)
  (cd "$src" && dpkg-checkbuilddeps -d "$deps") ||
    { echo "package: build dependencies are missing (above): scripts/setup.sh package installs them" >&2; exit 1; }
  check=(--no-check-builddeps)
  export VORNAPP_FTN_PEERS
  VORNAPP_FTN_PEERS=$(realpath "$peers")
  echo "package: binkd and crashmail for the tests from $VORNAPP_FTN_PEERS (unpacked, not installed); the other build dependencies checked"
fi
echo "package: dpkg-buildpackage -us -uc${profiles:+ ${profiles[*]}}${check:+ ${check[*]}} in $src (DEB_BUILD_OPTIONS='$options'; log: $log)"
(cd "$src" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -j"$jobs" "${profiles[@]}" "${check[@]}") >"$log" 2>&1 ||
  { tail -n 60 "$log" >&2; echo "package: dpkg-buildpackage failed; the whole output is in $log" >&2; exit 1; }
grep -E '^dpkg-source: info: (using source format|building vornapp using existing)|^[0-9]+% tests passed|^Total Test time' "$log" |
  sed 's/^/package:   /' || true

changes=$dir/vornapp_${package_version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
for file in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes"); do
  echo "package: $dir/$file"
done

# A build asked for unstripped (nostrip) has what lintian reports as an error.
accepted=("${placeholder_tags[@]}")
[[ " $options " == *" nostrip "* ]] && accepted+=(unstripped-binary-or-object)
lintian --pedantic --display-info --display-experimental --show-overrides --fail-on none "$changes" \
  >"$dir/lintian.log" 2>&1 || { cat "$dir/lintian.log" >&2; echo "package: lintian could not check $changes" >&2; exit 1; }
grep -v '^running with root privileges' "$dir/lintian.log" | sed 's/^/package: lintian: /' || true
unexpected=$(sed -n 's/^[EW]: [^:]*: \([^ ]*\).*/\1/p' "$dir/lintian.log" | sort -u | grep -vxF -f <(printf '%s\n' "${accepted[@]}") || true)
[ -z "$unexpected" ] || { echo "package: lintian found errors or warnings in $changes:" $unexpected >&2; exit 1; }
echo "package: lintian $changes: no errors or warnings but the placeholders' (${placeholder_tags[*]})"
