#!/usr/bin/env bash
# Builds what is installed, in a build directory of its own: the program
# alone, Release, with Debian's hardening flags where dpkg-buildflags is
# there (cmake/dist.cmake), and installs or uninstalls it.
#   scripts/dist.sh DIR                      configure and build
#   scripts/dist.sh DIR install [PREFIX]     ... then install it, stripped
#   scripts/dist.sh DIR uninstall [PREFIX]   remove every file that install
#                                            puts there, and the folders that
#                                            it made, once empty; nothing
#                                            there is an error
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
# same prefix. Its folders, as they would be under DESTDIR, are those the
# install makes or finds there.
destdir=${DESTDIR:-}
[ -z "$destdir" ] || destdir=$(realpath -m "$destdir")
where=$destdir${3:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$dir/CMakeCache.txt")}
record=$dir/install-folders.txt
Stage() {
  stage=$(mktemp -d "${TMPDIR:-/tmp}/vornapp-install.XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  DESTDIR=$stage cmake --install "$dir" "${prefix[@]}" >/dev/null
}

case $action in
  build) ;;
  install)
    # The folders that are not there yet are the install's own: the record
    # of them lets uninstall take them away again, and only them.
    Stage
    up=$destdir
    while [ -n "$up" ] && [ ! -d "$up" ]; do
      echo "$up" >>"$record"
      up=${up%/*}
    done
    while IFS= read -r -d '' folder; do
      path=$destdir${folder#"$stage"}
      [ -d "$path" ] || echo "$path" >>"$record"
    done < <(find "$stage" -mindepth 1 -type d -print0 | sort -z)
    [ ! -f "$record" ] || sort -u -o "$record" "$record"
    cmake --install "$dir" --strip "${prefix[@]}"
    ;;
  uninstall)
    # Each file that install puts there is removed from DESTDIR.
    Stage
    removed=0 expected=0
    while IFS= read -r -d '' file; do
      path=$destdir${file#"$stage"}
      expected=$((expected + 1))
      if [ -e "$path" ] || [ -L "$path" ]; then
        echo "-- Removing: $path"
        rm -f "$path"
        removed=$((removed + 1))
      fi
    done < <(find "$stage" \( -type f -o -type l \) -print0 | sort -z)
    if [ $removed -eq 0 ]; then
      echo "dist: nothing of an install of vornapp was found under $where: none of its $expected files is there (installed with another PREFIX or DESTDIR?)" >&2
      exit 1
    fi
    # Then the folders, deepest first, once empty: those that the install
    # made (its record) and those that are the program's own.
    left=()
    [ ! -f "$record" ] || mapfile -t left <"$record"
    while IFS= read -r -d '' folder; do
      path=$destdir${folder#"$stage"}
      [[ $path == */vornapp || $path == */vornapp/* ]] || printf '%s\n' "${left[@]}" | grep -qxF -- "$path" || continue
      rmdir "$path" 2>/dev/null && echo "-- Removing: $path/" || true
    done < <(find "$stage" -mindepth 1 -depth -type d -print0)
    # DESTDIR itself, and the folders above it, where the install made them.
    up=$destdir
    while [ -n "$up" ] && printf '%s\n' "${left[@]}" | grep -qxF -- "$up" && rmdir "$up" 2>/dev/null; do
      echo "-- Removing: $up/"
      up=${up%/*}
    done
    if [ -f "$record" ]; then
      while IFS= read -r path; do [ -d "$path" ] && echo "$path"; done <"$record" >"$record.new" || true
      mv -f "$record.new" "$record"
    fi
    if [ $removed -eq $expected ]; then
      echo "dist: the $removed files of vornapp removed from $where"
    else
      echo "dist: $removed of the $expected files of vornapp removed from $where (the others were not there)"
    fi
    ;;
esac
