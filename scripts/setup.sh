#!/usr/bin/env bash
# Installs the Debian packages that a target needs, when they are missing and
# this is Debian or a derivative where we are root or may use sudo.
#   scripts/setup.sh [--log FILE] [--peers DIR] TASK
#   run      building and starting the program: CMake, Ninja, the C++
#            compiler and the headers of ncurses, PulseAudio and ALSA
#            (make run; make install as "program")
#   build    that, and the tests' tools: GoogleTest, GoogleMock, libvterm,
#            and the FTN peers that the netmail tests judge by (make build)
#   bench    build's, and dialog and strace (make bench)
#   fuzz     run's, and clang with its sanitizer and libFuzzer runtime
#            (make fuzz)
#   package  build's, and dpkg-dev, build-essential, debhelper and lintian:
#            making and checking the Debian package, whose build runs the
#            tests (make package)
#   windows  CMake, Ninja and the Windows cross compiler (make windows;
#            CMake itself writes the zip)
#   test     what the six stages of make test use: build's, package's,
#            fuzz's, hardening-check (devscripts), python3, the Windows cross
#            compiler and Wine (make test; the default)
# The FTN peers (binkd and crashmail) are never installed: a package of a
# network mailer starts and enables its service. Their Debian packages are
# downloaded (apt-get download, as the user) and unpacked in DIR (--peers;
# default build/ftn-peers), where the tests find them; only the libraries
# they link are installed. No task starts, enables or reconfigures a service.
# Anywhere else (another system, no root and no sudo, or VORNAPP_SETUP=off)
# it installs nothing and says so in one line: CMake then names whatever is
# really missing. The package manager's output goes to FILE (default
# build/setup.log); on the terminal there is one line per step.
set -euo pipefail

log=build/setup.log
peers=build/ftn-peers
while [ $# -gt 0 ]; do
  case $1 in
    --log) log=${2:?setup: --log needs a file name}; shift 2 ;;
    --peers) peers=${2:?setup: --peers needs a folder}; shift 2 ;;
    *) break ;;
  esac
done
task=${1:-test}

# The clang runtime (sanitizers, libFuzzer) of the clang that is installed,
# or of the one Debian's clang package would bring.
ClangRuntime() {
  local depends version
  depends=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null || apt-cache depends clang 2>/dev/null || true)
  version=$(grep -o 'clang-[0-9][0-9]*' <<<"$depends" | head -n 1 | cut -d- -f2)
  echo "libclang-rt-${version:-14}-dev"
}

# The FTN mailer and tosser the netmail tests judge vornapp by, and the
# shared libraries that their programs link (binkd's libperl).
peer_packages=(binkd crashmail)

run=(cmake ninja-build g++ pkg-config libncurses-dev libpulse-dev libasound2-dev)
build=("${run[@]}" libgtest-dev libgmock-dev libvterm-dev)
package=("${build[@]}" build-essential dpkg-dev debhelper lintian)
fuzz=("${run[@]}" clang)
windows=(cmake ninja-build g++-mingw-w64-x86-64)
with_peers=no
case $task in
  run | program) packages=("${run[@]}") ;;
  build) packages=("${build[@]}") with_peers=yes ;;
  bench) packages=("${build[@]}" dialog strace) with_peers=yes ;;
  fuzz) packages=("${fuzz[@]}") ;;
  package) packages=("${package[@]}") with_peers=yes ;;
  windows) packages=("${windows[@]}") ;;
  test) packages=("${package[@]}" clang devscripts python3 g++-mingw-w64-x86-64 wine64) with_peers=yes ;;
  *) echo "setup: unknown task '$task' (run, build, bench, fuzz, package, windows, test)" >&2; exit 2 ;;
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

case $task in fuzz | test) packages+=("$(ClangRuntime)") ;; esac
peers_there=no
[ -x "$peers/usr/sbin/binkd" ] && [ -x "$peers/usr/bin/crashmail" ] && [ -x "$peers/usr/bin/crashwrite" ] && peers_there=yes
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { [ $with_peers = no ] || [ $peers_there = yes ]; } && exit 0

why=""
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
if [ "${sudo[*]-}" = none ] && [ ${#missing[@]} -gt 0 ]; then
  echo "setup: not installing ${missing[*]} ($why): CMake reports what is missing" >&2
  missing=()
fi
[ "$why" != VORNAPP_SETUP=off ] || exit 0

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

updated=no
if [ ${#missing[@]} -gt 0 ]; then
  Step "updating the package lists" apt-get update
  updated=yes
  count="${#missing[@]} packages"
  [ ${#missing[@]} -eq 1 ] && count="1 package"
  Step "installing $count" apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
fi

# The peers' packages, unpacked where the tests look (no maintainer script
# runs: nothing is configured, started or enabled), and the libraries their
# programs link, installed. The download needs no root; as root, apt's
# sandbox user could not write to the folder.
if [ $with_peers = yes ] && [ $peers_there = no ]; then
  mkdir -p "$peers"
  debs=$(mktemp -d "$peers.debs.XXXXXX")
  trap 'rm -rf "$debs"' EXIT
  as_root=()
  [ "$(id -u)" -ne 0 ] || as_root=(-o APT::Sandbox::User=root)
  Download() { (cd "$debs" && apt-get "${as_root[@]}" download "${peer_packages[@]}") >>"$log" 2>&1 </dev/null; }
  echo "setup: unpacking ${peer_packages[*]} in $peers for the tests (not installed; log: $log)"
  echo "+ apt-get download ${peer_packages[*]}" >>"$log"
  if ! Download; then
    [ $updated = yes ] || [ "${sudo[*]-}" = none ] || { Step "updating the package lists" apt-get update && updated=yes; }
    if [ $updated = no ] || ! Download; then
      echo "setup: downloading ${peer_packages[*]} failed (the end of $log below): the netmail tests will say that they are missing" >&2
      tail -n 10 "$log" | sed 's/^/  /' >&2
      [ "${sudo[*]-}" = none ] && exit 0
      exit 1
    fi
  fi
  libraries=()
  for deb in "$debs"/*.deb; do
    for p in $(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed -n 's/^ *\(lib[a-z0-9.+-]*\).*/\1/p'); do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || libraries+=("$p")
    done
  done
  if [ ${#libraries[@]} -gt 0 ]; then
    if [ "${sudo[*]-}" = none ]; then
      echo "setup: not installing ${libraries[*]}, which ${peer_packages[*]} link ($why)" >&2
    else
      Step "installing ${libraries[*]} (the libraries ${peer_packages[*]} link)" \
        apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${libraries[@]}"
    fi
  fi
  : >"$peers/packages.txt"
  for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$peers"
    dpkg-deb -W --showformat='${Package} ${Version}\n' "$deb" >>"$peers/packages.txt"
  done
fi
