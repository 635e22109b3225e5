#!/usr/bin/env bash
# Installs the Debian packages that a task needs, when they are missing.
#   scripts/setup.sh [--log FILE] [program|package|develop|windows|test]
#   program  building the program that is installed (make install)
#   package  that, and making and checking its Debian package (make package)
#   develop  that, and the whole tree with its tests, benchmarks and fuzz
#            targets (make run, make build, make bench, make fuzz)
#   windows  that, and the Windows cross compiler (make windows)
#   test     everything, Wine for the Windows stage included (make test;
#            the default)
# The package manager's output goes to FILE (default build/setup.log); on
# the terminal there is one line per step.
set -euo pipefail

log=build/setup.log
if [ "${1:-}" = --log ]; then
  log=${2:?setup: --log needs a file name}
  shift 2
fi
task=${1:-test}

program=(cmake ninja-build g++ pkg-config libncurses-dev libpulse-dev libasound2-dev)
package=("${program[@]}" dpkg-dev lintian)
develop=("${package[@]}" clang libclang-rt-14-dev libvterm-dev libgtest-dev libgmock-dev
         libbenchmark-dev dialog strace)
windows=("${develop[@]}" g++-mingw-w64-x86-64)
test=("${windows[@]}" wine64)
case $task in
  program) packages=("${program[@]}") ;;
  package) packages=("${package[@]}") ;;
  develop) packages=("${develop[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  test) packages=("${test[@]}") ;;
  *) echo "setup: unknown task '$task' (program, package, develop, windows, test)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  sudo=(sudo)
else
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: install them as root (apt-get install ${missing[*]}) and run this again." >&2
  exit 1
fi

mkdir -p "$(dirname "$log")"
: >"$log"
export DEBIAN_FRONTEND=noninteractive

# Runs one apt-get step (as root) with its output in the log; on failure
# shows the log's end and the command to run again by hand.
Step() {
  local what=$1
  shift
  echo "setup: $what (log: $log)"
  echo "+ $*" >>"$log"
  if ! "${sudo[@]}" "$@" >>"$log" 2>&1 </dev/null; then
    echo "setup: $what failed; the end of $log:" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
    local as_root=""
    [ "$(id -u)" -eq 0 ] || as_root="sudo "
    echo "setup: to try again: ${as_root}$*" >&2
    exit 1
  fi
}

Step "updating the package lists" apt-get update
count="${#missing[@]} packages"
[ ${#missing[@]} -eq 1 ] && count="1 package"
Step "installing $count" apt-get install -y --no-install-recommends "${missing[@]}"
