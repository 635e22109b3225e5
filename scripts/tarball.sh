#!/usr/bin/env bash
# Writes the source release of the last commit: DIR/vornapp-VERSION.tar.gz
# with one top folder, vornapp-VERSION/, and the source only (what
# .gitattributes marks export-ignore stays out: the CI's scripts, git's
# files). Every entry is dated at the commit, owned by root, 0644 or 0755,
# and gzip records no name or time: the same commit gives the same bytes.
#   scripts/tarball.sh DIR       (make dist)
# Prints the tarball's path.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/tarball.sh DIR}
command -v git >/dev/null && git rev-parse --verify -q HEAD >/dev/null 2>&1 ||
  { echo "dist: a source release is made from a git commit: this tree has no git repository" >&2; exit 1; }
version=$(sed -n 's/^project(vornapp VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "dist: no version in CMakeLists.txt's project()" >&2; exit 1; }
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "dist: the tree has changes that are not committed: the tarball holds the last commit only" >&2
fi

name=vornapp-$version
mkdir -p "$dir"
out=$dir/$name.tar.gz
git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9 -n >"$out.new"
mv -f "$out.new" "$out"
echo "$out"
