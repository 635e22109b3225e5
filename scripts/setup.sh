#!/usr/bin/env bash
# Installs the Debian packages that a task needs, when they are missing and
# this is Debian or a derivative where we are root or may use sudo.
#   scripts/setup.sh [--log FILE] [program|package|develop|windows|test]
#   program  building the program that is installed (make install)
#   package  that, and making and checking the Debian package, whose build
#            runs the tests (make package)
#   develop  the whole tree with its tests, benchmarks and fuzz targets
#            (make run, make build, make bench, make fuzz)
#   windows  CMake, Ninja and the Windows cross compiler (make windows;
#            CMake itself writes the zip)
#   test     all of these, the hardening check and Wine for the Windows
#            stage (make test; the default)
# Anywhere else (another system, no root and no sudo, or VORNAPP_SETUP=off)
# it installs nothing and says so in one line: CMake then names whatever is
# really missing. The package manager's output goes to FILE (default
# build/setup.log); on the terminal there is one line per step.
set -euo pipefail

log=build/setup.log
if [ "${1:-}" = --log ]; then
  log=${2:?setup: --log needs a file name}
  shift 2
fi
task=${1:-test}

# The clang runtime (sanitizers, libFuzzer) of the clang that is installed,
# or of the one Debian's clang package would bring.
ClangRuntime() {
  local depends version
  depends=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null || apt-cache depends clang 2>/dev/null || true)
  version=$(grep -o 'clang-[0-9][0-9]*' <<<"$depends" | head -n 1 | cut -d- -f2)
  echo "libclang-rt-${version:-14}-dev"
}

program=(cmake ninja-build g++ pkg-config libncurses-dev libpulse-dev libasound2-dev)
package=("${program[@]}" dpkg-dev debhelper lintian libvterm-dev libgtest-dev libgmock-dev binkd crashmail)
windows=(cmake ninja-build g++-mingw-w64-x86-64)
case $task in
  program) packages=("${program[@]}") ;;
  package) packages=("${package[@]}") ;;
  develop | test)
    packages=("${program[@]}" clang libvterm-dev libgtest-dev libgmock-dev libbenchmark-dev dialog strace)
    # The real FTN mailer and tosser the netmail tests judge vornapp by.
    packages+=(binkd crashmail)
    [ "$task" = test ] && packages+=(dpkg-dev debhelper lintian devscripts python3 g++-mingw-w64-x86-64 wine64)
    ;;
  windows) packages=("${windows[@]}") ;;
  *) echo "setup: unknown task '$task' (program, package, develop, windows, test)" >&2; exit 2 ;;
esac

debian=no
if command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1 && [ -r /etc/os-release ]; then
  # shellcheck disable=SC1091
  os=$(. /etc/os-release && echo " ${ID:-} ${ID_LIKE:-} ")
  [[ $os == *" debian "* ]] && debian=yes
fi
if [ $debian = no ]; then
  echo "setup: not a Debian system: installing nothing (the Debian names of what '$task' needs: ${packages[*]}); CMake reports what is missing" >&2
  exit 0
fi

case $task in develop | test) packages+=("$(ClangRuntime)") ;; esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "${VORNAPP_SETUP:-}" = off ]; then
  sudo=none why="VORNAPP_SETUP=off"
elif [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  sudo=(sudo)
else
  sudo=none why="not root, and no sudo"
fi
if [ "${sudo[*]-}" = none ]; then
  echo "setup: not installing ${missing[*]} ($why): CMake reports what is missing" >&2
  exit 0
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
Step "installing $count" apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
