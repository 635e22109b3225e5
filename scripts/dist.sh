#!/usr/bin/env bash
# Builds what is installed, in a build directory of its own: the program
# alone, Release, with Debian's hardening flags where dpkg-buildflags is
# there (cmake/dist.cmake), and installs or uninstalls it.
#   scripts/dist.sh DIR                      configure and build
#   scripts/dist.sh DIR install [PREFIX]     ... then install it, stripped
#   scripts/dist.sh DIR uninstall [PREFIX]   remove every file that the
#                                            install there wrote, and the
#                                            folders that it made, once empty,
#                                            as DIR/install-record.txt says;
#                                            nothing there is an error
# DESTDIR is honoured by both; PREFIX defaults to the one DIR was first
# configured with (/usr/local unless CMAKE_INSTALL_PREFIX said otherwise).
# Environment: JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/dist.sh DIR [install [PREFIX] | uninstall [PREFIX]]}
action=${2:-build}
jobs=${JOBS:-$(nproc)}
case $action in
  build | install | uninstall) ;;
  *) echo "dist: unknown action '$action' (install, uninstall)" >&2; exit 2 ;;
esac
prefix=()
[ -n "${3:-}" ] && prefix=(--prefix "$3")

generator=()
[ -f "$dir/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }
mkdir -p "$dir"
cmake -C cmake/dist.cmake -S . -B "$dir" "${generator[@]}" >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; echo "dist: configuring $dir failed" >&2; exit 1; }
grep -A3 '^CMake Warning' "$dir/configure.log" >&2 || true
cmake --build "$dir" -j "$jobs" --target vornapp vornapp_docs

# What install puts where: installed afresh into a scratch folder, with the
# same prefix; its files and folders, as they would be under DESTDIR.
destdir=${DESTDIR:-}
[ -z "$destdir" ] || destdir=$(realpath -m "$destdir")
where=$destdir${3:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$dir/CMakeCache.txt")}
case $where in
  *$'\t'* | *$'\n'*) echo "dist: DESTDIR and PREFIX must not hold a tab or a line break: '$where'" >&2; exit 2 ;;
esac
# The record of each install: one line per file the install wrote and per
# folder it made (that was not there before), each with the place installed
# to (DESTDIR and PREFIX): "PLACE<tab>file|folder<tab>PATH". Uninstall
# removes what the record names for its place, and nothing else: no path is
# ever chosen by its name.
record=$dir/install-record.txt
Stage() {
  stage=$(mktemp -d "${TMPDIR:-/tmp}/vornapp-install.XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  DESTDIR=$stage cmake --install "$dir" "${prefix[@]}" >/dev/null
}

case $action in
  build) ;;
  install)
    # Recorded before the install starts, so that an install that fails
    # half-way can be taken away as well. The folders not there yet are
    # the install's own; DESTDIR itself and those above it too.
    Stage
    {
      up=$destdir
      while [ -n "$up" ] && [ ! -d "$up" ]; do
        printf '%s\tfolder\t%s\n' "$where" "$up"
        up=${up%/*}
      done
      while IFS= read -r -d '' folder; do
        path=$destdir${folder#"$stage"}
        [ -d "$path" ] || printf '%s\tfolder\t%s\n' "$where" "$path"
      done < <(find "$stage" -mindepth 1 -type d -print0)
      while IFS= read -r -d '' file; do
        printf '%s\tfile\t%s\n' "$where" "$destdir${file#"$stage"}"
      done < <(find "$stage" \( -type f -o -type l \) -print0)
    } >>"$record"
    sort -u -o "$record" "$record"
    cmake --install "$dir" --strip "${prefix[@]}"
    ;;
  uninstall)
    mine=()
    [ ! -f "$record" ] || mapfile -t mine < <(awk -F '\t' -v place="$where" '$1 == place' "$record")
    removed=0 expected=0
    for line in "${mine[@]}"; do
      [ "$(cut -f2 <<<"$line")" = file ] || continue
      path=${line#*$'\t'file$'\t'}
      expected=$((expected + 1))
      if [ -e "$path" ] || [ -L "$path" ]; then
        echo "-- Removing: $path"
        rm -f "$path"
        removed=$((removed + 1))
      fi
    done
    if [ $removed -eq 0 ]; then
      if [ $expected -eq 0 ]; then
        echo "dist: nothing of an install of vornapp was found under $where: $record records no install there (installed with another PREFIX or DESTDIR, or from another build folder?)" >&2
      else
        echo "dist: nothing of an install of vornapp was found under $where: none of the $expected files that $record names is there" >&2
      fi
      exit 1
    fi
    # Then the folders the install made, deepest first, once empty.
    while IFS= read -r path; do
      rmdir "$path" 2>/dev/null && echo "-- Removing: $path/" || true
    done < <(for line in "${mine[@]}"; do
               [ "$(cut -f2 <<<"$line")" = folder ] && printf '%s\n' "${line#*$'\t'folder$'\t'}"
             done | sort -r)
    # The record keeps what is still there (a folder someone put files in).
    awk -F '\t' -v place="$where" '$1 != place' "$record" >"$record.new"
    for line in "${mine[@]}"; do
      path=${line#*$'\t'*$'\t'}
      if [ -e "$path" ] || [ -L "$path" ]; then printf '%s\n' "$line"; fi
    done >>"$record.new"
    mv -f "$record.new" "$record"
    [ -s "$record" ] || rm -f "$record"
    if [ $removed -eq $expected ]; then
      echo "dist: the $removed files of vornapp removed from $where"
    else
      echo "dist: $removed of the $expected files of vornapp removed from $where (the others were not there)"
    fi
    ;;
esac
