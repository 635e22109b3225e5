#!/usr/bin/env bash
# Writes the source release: DIR/vornapp-VERSION.tar.gz with one top folder,
# vornapp-VERSION/, and the source only (what .gitattributes marks
# export-ignore stays out: the CI's scripts, git's files).
#   scripts/tarball.sh DIR       (make dist)
# In a git repository it is the last commit's files; in a tree unpacked from
# a release, that tree's files less what builds leave there. Either way they
# are packed alike: sorted by name, every entry owned by root, 0644 or 0755,
# dated at debian/changelog's newest entry (the date dpkg takes for
# SOURCE_DATE_EPOCH), and gzip records no name or time. So the same commit
# gives the same bytes on any machine, and the release tree, unpacked and
# packed again, gives back the very tarball it came from.
# A git checkout where git is missing is refused: which of its files are the
# commit's only git can tell.
# Prints the tarball's path.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/tarball.sh DIR}
version=$(scripts/version.sh)
epoch=$(scripts/version.sh --epoch)
name=vornapp-$version
mkdir -p "$dir"
out=$dir/$name.tar.gz

# Packs the folder FROM (its contents, less the rest of the arguments'
# exclusions) as the release.
Pack() {
  local from=$1
  shift
  (cd "$from" && tar -cf - "$@" --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
     --mode='u=rwX,go=rX' --transform="s|^\.|$name|" .) | gzip -9 -n >"$out.new"
}

# Only this folder's own repository counts: a release tree unpacked inside
# some other repository (a home folder kept in git) is still a release tree.
in_git=no
if [ -e .git ]; then
  command -v git >/dev/null ||
    { echo "dist: this is a git checkout, but git is not installed: install git (apt-get install git) to make the release of its last commit" >&2; exit 1; }
  # (No commit yet, or a checkout of another user's that git will not read.)
  if ! why=$(git rev-parse --verify HEAD 2>&1 >/dev/null); then
    echo "dist: git cannot read this checkout's last commit: $(grep -m 1 . <<<"$why")" >&2
    exit 1
  fi
  in_git=yes
fi
if [ $in_git = yes ]; then
  if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "dist: the tree has changes that are not committed: the tarball holds the last commit only" >&2
  fi
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornapp-dist.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  git archive --format=tar HEAD | tar -xf - -C "$scratch"
  Pack "$scratch"
else
  echo "dist: no git repository: the release is this tree's files, less build directories" >&2
  # What a release leaves out, as git archive does, and what builds leave.
  exclude=(--exclude=./.git --exclude=./build --exclude='./build-*' --exclude='./obj-*'
           --exclude=./debian/.debhelper --exclude=./debian/vornapp --exclude=./debian/vornapp-dbgsym
           --exclude=./debian/files --exclude='./debian/*.substvars' --exclude=./debian/debhelper-build-stamp
           --exclude=./debian/tmp)
  while read -r path attribute; do
    [ "$attribute" = export-ignore ] && exclude+=(--exclude=".$path")
  done < <(grep -v '^#' .gitattributes 2>/dev/null || true)
  Pack . "${exclude[@]}"
fi
mv -f "$out.new" "$out"
echo "$out"
