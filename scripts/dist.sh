#!/usr/bin/env bash
# Builds what is installed or packaged, in a build directory of its own: the
# program alone, Release, with Debian's hardening flags (cmake/dist.cmake).
#   scripts/dist.sh DIR                  configure and build
#   scripts/dist.sh DIR install [PREFIX] ... then install it, stripped
#                                        (DESTDIR honoured)
#   scripts/dist.sh DIR package          ... then build the Debian package in DIR
#                                        and check it with lintian
# Environment: JOBS; MAINTAINER ("Name <address>") for the package's
# maintainer; SOURCE_DATE_EPOCH for the package's file dates.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: scripts/dist.sh DIR [install [PREFIX] | package]}
action=${2:-build}
jobs=${JOBS:-$(nproc)}
case $action in
  build | install | package) ;;
  *) echo "dist: unknown action '$action' (install, package)" >&2; exit 2 ;;
esac

flags=()
[ -n "${MAINTAINER:-}" ] && flags+=("-DVORNAPP_PACKAGE_MAINTAINER=$MAINTAINER")
generator=()
[ -f "$dir/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }

mkdir -p "$dir"
cmake -C cmake/dist.cmake -S . -B "$dir" "${generator[@]}" "${flags[@]}" >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; echo "dist: configuring $dir failed" >&2; exit 1; }
grep -A3 '^CMake Warning' "$dir/configure.log" >&2 || true
cmake --build "$dir" -j "$jobs" --target vornapp vornapp_docs

case $action in
  build) ;;
  install)
    prefix=()
    [ -n "${3:-}" ] && prefix=(--prefix "$3")
    cmake --install "$dir" --strip "${prefix[@]}"
    ;;
  package)
    command -v dpkg-shlibdeps >/dev/null ||
      { echo "dist: making the package needs dpkg-shlibdeps: apt-get install dpkg-dev" >&2; exit 1; }
    maintainer=$(sed -n 's/^VORNAPP_PACKAGE_MAINTAINER:STRING=//p' "$dir/CMakeCache.txt")
    echo "dist: maintainer $maintainer (make package MAINTAINER='Name <address>' sets it)"
    rm -f "$dir"/*.deb
    (cd "$dir" && cpack -G DEB >cpack.log 2>&1) ||
      { cat "$dir/cpack.log" >&2; echo "dist: cpack failed" >&2; exit 1; }
    deb=$(ls "$dir"/*.deb)
    echo "dist: $deb"
    # Debian's own check of the package: any error or warning fails it.
    if command -v lintian >/dev/null; then
      lint_status=0
      lintian --fail-on error,warning "$deb" >"$dir/lintian.log" 2>&1 || lint_status=$?
      grep -v '^running with root privileges' "$dir/lintian.log" || true
      [ $lint_status -eq 0 ] || { echo "dist: lintian found errors or warnings in $deb" >&2; exit 1; }
      echo "dist: lintian: no errors or warnings"
    else
      echo "dist: lintian is missing (apt-get install lintian): the package is not checked" >&2
    fi
    ;;
esac
