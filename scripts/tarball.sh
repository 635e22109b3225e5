#!/usr/bin/env bash
# Writes the source release: DIR/vornapp-VERSION.tar.gz with one top folder,
# vornapp-VERSION/, and the source only (what .gitattributes marks
# export-ignore stays out: the CI's scripts, git's files). Every entry is
# owned by root, 0644 or 0755, and gzip records no name or time: the same
# source gives the same bytes.
#   scripts/tarball.sh DIR       (make dist)
# In a git repository it is the last commit, every entry dated at the commit.
# Outside one (a tree unpacked from a release) it is the tree's files less
# the build directories, every entry dated SOURCE_DATE_EPOCH, else at
# debian/changelog's newest entry.
# Prints the tarball's path.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/tarball.sh DIR}
version=$(scripts/version.sh)
name=vornapp-$version
mkdir -p "$dir"
out=$dir/$name.tar.gz

if command -v git >/dev/null && git rev-parse --verify -q HEAD >/dev/null 2>&1; then
  if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "dist: the tree has changes that are not committed: the tarball holds the last commit only" >&2
  fi
  git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9 -n >"$out.new"
else
  epoch=${SOURCE_DATE_EPOCH:-$(scripts/version.sh --epoch)}
  echo "dist: no git repository: the release is this tree's files, less build directories, dated $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S') UTC" >&2
  # What a release leaves out, as git archive does, and what builds leave.
  exclude=(--exclude=./.git --exclude=./build --exclude='./build-*' --exclude='./obj-*'
           --exclude=./debian/.debhelper --exclude=./debian/vornapp --exclude=./debian/vornapp-dbgsym
           --exclude=./debian/files --exclude='./debian/*.substvars' --exclude=./debian/debhelper-build-stamp
           --exclude=./debian/tmp)
  while read -r path attribute; do
    [ "$attribute" = export-ignore ] && exclude+=(--exclude=".$path")
  done < <(grep -v '^#' .gitattributes 2>/dev/null || true)
  tar -cf - "${exclude[@]}" --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode='u=rwX,go=rX' --transform="s|^\.|$name|" . | gzip -9 -n >"$out.new"
fi
mv -f "$out.new" "$out"
echo "$out"
