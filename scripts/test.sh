#!/usr/bin/env bash
# Every check vornapp has, in order, stopping at the first that fails:
#   build  the normal build and all its tests                 (in BUILD)
#   release a plain Release build, the tests built (not run), as a user's
#          or a packager's cmake makes it, with dpkg-buildflags' flags
#          where dpkg-dev is there: no warning allowed      (in BUILD-release)
#   package the source release and the Debian packages built from it,
#          tests run, lintian, reproducibility, hardening      (in BUILD-dist)
#   asan   the same tests built with AddressSanitizer and
#          UndefinedBehaviorSanitizer, leaks checked too       (in BUILD-asan)
#   fuzz   each fuzz target for FUZZ_SECONDS on its corpus,
#          all at once                                       (in BUILD-fuzz)
#   windows  the Windows build (mingw-w64) and its unit tests under
#          Wine, then vornapp.exe's typical run under Wine beside
#          the Linux program's                                  (in BUILD-windows)
#
# Usage: scripts/test.sh [BUILD [STAGE...]]   e.g. scripts/test.sh build fuzz
# Environment: FUZZ_SECONDS (default 60 when CI=true, else 10; 0 runs each
# input of the corpus once), JOBS,
# CMAKE_FLAGS (extra cmake options for the normal build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(build release package asan fuzz windows)

jobs=${JOBS:-$(nproc)}
if [ -z "${FUZZ_SECONDS:-}" ]; then
  if [ "${CI:-}" = true ]; then FUZZ_SECONDS=60; else FUZZ_SECONDS=10; fi
fi
case $FUZZ_SECONDS in
  '' | *[!0-9]*) echo "test: FUZZ_SECONDS must be a number of seconds, not '$FUZZ_SECONDS'" >&2; exit 2 ;;
esac
read -r -a cmake_flags <<<"${CMAKE_FLAGS:-}"
# The FTN peers the netmail tests judge by, unpacked by scripts/setup.sh:
# every stage's tests (the package's build too) look there.
export VORNAPP_FTN_PEERS=${VORNAPP_FTN_PEERS:-$(realpath -m "$build/ftn-peers")}

started=$SECONDS
stage_no=0
stage_count=${#stages[@]}
current=""

Begin() {
  stage_no=$((stage_no + 1))
  current="[$stage_no/$stage_count] $1"
  stage_start=$SECONDS
  echo "test: $current ..."
}

Passed() {
  echo "test: $current: passed ($((SECONDS - stage_start)) s)"
}

Fail() {
  echo "test: $current: FAILED${1:+ ($1)}" >&2
  exit 1
}

# Configures and builds one build directory; the rest are cmake options.
Build() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; return 1; }
  cmake --build "$dir" -j "$jobs" ${targets:+--target $targets}
}

StageBuild() {
  Begin "build and tests ($build)"
  mkdir -p "$build"
  Build "$build" -DVORNAPP_WERROR=ON -DVORNAPP_TESTS=ON -DVORNAPP_BENCH=ON "${cmake_flags[@]}" || Fail "build"
  (cd "$build" && ctest --output-on-failure -j "$jobs") || Fail "tests"
  Passed
}

# What a user or a packager runs: cmake with a build type and nothing else,
# so warnings stay warnings, and the distribution's own compiler and linker
# flags where dpkg-buildflags is there (as debian/rules has them:
# _FORTIFY_SOURCE, the stack protector, ...). It must build, the tests too,
# without a single warning: the same code must not stop a build that makes
# them errors.
StageRelease() {
  local dir=$build-release
  local flags=() what="no distribution flags: no dpkg-buildflags"
  if command -v dpkg-buildflags >/dev/null; then
    local cppflags
    cppflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
    flags=(-DCMAKE_C_FLAGS="$cppflags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)"
           -DCMAKE_CXX_FLAGS="$cppflags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
           -DCMAKE_EXE_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)")
    what="dpkg-buildflags' flags"
  fi
  Begin "plain Release build with $what, tests built not run, no warnings ($dir)"
  mkdir -p "$dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVORNAPP_TESTS=ON "${flags[@]}" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; Fail "configure"; }
  cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1 ||
    { tail -n 60 "$dir/build.log" >&2; Fail "build; the whole output is in $dir/build.log"; }
  if grep -q 'warning:' "$dir/build.log"; then
    grep -B 2 -A 6 'warning:' "$dir/build.log" | head -n 80 >&2
    # Everything is compiled again next time, so that these are seen again.
    cmake --build "$dir" --target clean >/dev/null 2>&1 || true
    Fail "compiler warnings; the whole output is in $dir/build.log"
  fi
  Passed
}

# The source release and the Debian packages built from it as a
# distribution does, tests run, and what a packager checks of them
# (scripts/check-package.sh).
StagePackage() {
  local dir=$build-dist
  Begin "source release and Debian packages, lintian, reproducibility, hardening ($dir)"
  JOBS=$jobs scripts/check-package.sh "$dir" | sed 's/^check-package: /test:   /' || Fail "package"
  Passed
}

# Sanitizer reports go to files as well as failing the program that made
# them: a child program run on a pseudo-terminal (the end-to-end tests)
# would otherwise write its report onto its own screen, where nobody reads it.
StageAsan() {
  local dir=$build-asan
  Begin "tests under AddressSanitizer+UndefinedBehaviorSanitizer ($dir)"
  mkdir -p "$dir"
  Build "$dir" -DVORNAPP_WERROR=ON -DVORNAPP_SANITIZE=address,undefined -DVORNAPP_TESTS=ON -DVORNAPP_BENCH=OFF || Fail "build"
  local reports
  reports=$(cd "$dir" && pwd)/sanitizer-reports
  rm -rf "$reports"
  mkdir -p "$reports"
  local status=0
  (
    cd "$dir"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1:log_path=$reports/ubsan"
    ctest --output-on-failure -j "$jobs"
  ) || status=$?
  if compgen -G "$reports/*" >/dev/null; then
    for report in "$reports"/*; do
      echo "---- $report" >&2
      cat "$report" >&2
    done
    Fail "sanitizer reports in $reports"
  fi
  [ $status -eq 0 ] || Fail "tests"
  Passed
}

# Each target runs on a working corpus of its own (seeded from the one kept
# in fuzz/corpus, which it never writes); crashes land in BUILD-fuzz/artifacts.
StageFuzz() {
  local dir=$build-fuzz
  Begin "fuzzing, ${FUZZ_SECONDS} s per target ($dir)"
  command -v clang++ >/dev/null || Fail "clang++ is missing: run scripts/setup.sh"
  # Only the targets: the rest of the program is built, and tested, above.
  local targets
  targets=$(cd fuzz/corpus && echo */ | tr -d /)
  Build "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNAPP_FUZZ=ON -DVORNAPP_SANITIZE=fuzzer-no-link,address,undefined -DVORNAPP_WERROR=OFF \
    -DVORNAPP_TESTS=OFF -DVORNAPP_BENCH=OFF || Fail "build"
  mkdir -p "$dir/artifacts"
  # The targets change directory: hand them absolute paths only.
  # The targets run side by side, so that the stage takes FUZZ_SECONDS and
  # not that times the number of targets (on two cores as on many).
  local target found=0 out pids=() names=()
  out=$(cd "$dir" && pwd)
  for seeds in "$PWD"/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    [ -x "$out/fuzz/$target" ] || Fail "no fuzz target $target in $dir/fuzz"
    found=1
    mkdir -p "$out/corpus/$target"
    local dict=()
    [ -f "$PWD/fuzz/$target.dict" ] && dict=(-dict="$PWD/fuzz/$target.dict")
    # libFuzzer takes a time of 0 as no limit at all.
    local length=(-max_total_time="$FUZZ_SECONDS") what="fuzzing $target for ${FUZZ_SECONDS} s"
    [ "$FUZZ_SECONDS" -eq 0 ] && length=(-runs=0) what="running $target on each input of its corpus"
    echo "test: $what"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      "$out/fuzz/$target" "${length[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" "${dict[@]}" \
      "$out/corpus/$target" "$seeds" >"$out/$target.log" 2>&1 &
    pids+=($!)
    names+=("$target")
  done
  [ $found -eq 1 ] || Fail "no seed corpus under fuzz/corpus"
  local i faulty=""
  for i in "${!pids[@]}"; do
    target=${names[$i]}
    if wait "${pids[$i]}"; then
      grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$out/$target.log" | sed "s/^/test:   $target: /" || true
    else
      tail -n 80 "$out/$target.log" >&2
      faulty=${faulty:-$target}
    fi
  done
  [ -z "$faulty" ] || Fail "$faulty found a fault; run $dir/fuzz/$faulty on the input in $dir/artifacts to see it again"
  Passed
}

# One Wine prefix per build directory, made before anything runs under Wine
# (the build lists each test program's tests by running it), so that its
# first start (tens of seconds) is paid once and never raced.
StageWindows() {
  local dir=$build-windows
  Begin "Windows build, unit tests under Wine, typical run under Wine ($dir)"
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || Fail "the mingw-w64 compiler is missing: run scripts/setup.sh"
  local wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=$(command -v wine64 || true)
  [ -n "$wine" ] || Fail "wine64 is missing: run scripts/setup.sh"
  mkdir -p "$dir"
  local out
  out=$(cd "$dir" && pwd)
  export WINEPREFIX=$out/wineprefix WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "test: making the Wine prefix $WINEPREFIX"
    "$wine" wineboot -i >"$out/wineboot.log" 2>&1 || { cat "$out/wineboot.log" >&2; Fail "wineboot"; }
  fi
  Build "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw64.cmake -DVORNAPP_TESTS=ON -DVORNAPP_WINE="$wine" || Fail "build"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") || Fail "unit tests under Wine"
  # The end-to-end test is a Linux program: it runs both programs in ptys.
  targets="vornapp test_wine_e2e" Build "$build" "${cmake_flags[@]}" || Fail "build of the Wine end-to-end test"
  VORNAPP_WINDOWS_EXE=$out/vornapp.exe VORNAPP_WINE=$wine "$build/tests/test_wine_e2e" ||
    Fail "typical run under Wine"
  Passed
}

for stage in "${stages[@]}"; do
  case $stage in
    build) StageBuild ;;
    release) StageRelease ;;
    package) StagePackage ;;
    asan) StageAsan ;;
    fuzz) StageFuzz ;;
    windows) StageWindows ;;
    *) echo "test: unknown stage '$stage' (build, release, package, asan, fuzz, windows)" >&2; exit 2 ;;
  esac
done
echo "test: all $stage_count stages passed in $((SECONDS - started)) s"
