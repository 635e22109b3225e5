#!/usr/bin/env bash
# Builds what is installed, in a build directory of its own: the program
# alone, Release, with Debian's hardening flags where dpkg-buildflags is
# there (cmake/dist.cmake), and installs or uninstalls it.
#   scripts/dist.sh DIR                      configure and build
#   scripts/dist.sh DIR install [PREFIX]     ... then install it, stripped
#   scripts/dist.sh DIR uninstall [PREFIX]   remove every file that install
#                                            puts there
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

case $action in
  build) ;;
  install) cmake --install "$dir" --strip "${prefix[@]}" ;;
  uninstall)
    # What install puts where: installed afresh into a scratch folder, with
    # the same prefix, and each of those files removed from DESTDIR.
    stage=$(mktemp -d "${TMPDIR:-/tmp}/vornapp-uninstall.XXXXXX")
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$dir" "${prefix[@]}" >/dev/null
    destdir=${DESTDIR:-}
    removed=0
    while IFS= read -r -d '' file; do
      path=${file#"$stage"}
      if [ -e "$destdir$path" ] || [ -L "$destdir$path" ]; then
        echo "-- Removing: $destdir$path"
        rm -f "$destdir$path"
        removed=$((removed + 1))
      fi
    done < <(find "$stage" \( -type f -o -type l \) -print0 | sort -z)
    # The folders that are the program's own go too, once empty.
    while IFS= read -r -d '' folder; do
      path=${folder#"$stage"}
      [[ $path == */vornapp || $path == */vornapp/* ]] || continue
      rmdir "$destdir$path" 2>/dev/null && echo "-- Removing: $destdir$path/" || true
    done < <(find "$stage" -mindepth 1 -depth -type d -print0)
    echo "dist: $removed files removed"
    ;;
esac
