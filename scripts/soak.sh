#!/usr/bin/env bash
# Runs the whole test suite N times in one build folder and prints, per test,
# in how many of the runs it failed: a test that fails a sound tree now and
# then shows here, where a single run would pass it.
#
# Usage: scripts/soak.sh N [ctest options]   e.g. scripts/soak.sh 20 -j15
#        SOAK_BUILD=build-asan scripts/soak.sh 5 -j2 -L e2e
# Environment: SOAK_BUILD, the build folder (default build, already built).
#
# Each run's results go to SOAK_BUILD/soak/run-K.xml and its output to
# run-K.log; the output of each test's first failure is kept in
# SOAK_BUILD/soak/first-failures/TEST.log. The status is 1 when any run
# failed, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-}
case $runs in
  '' | *[!0-9]* | 0)
    echo "soak: usage: scripts/soak.sh N [ctest options] (N, the number of runs, at least 1; not '$runs')" >&2
    exit 2
    ;;
esac
shift

build=${SOAK_BUILD:-build}
[ -f "$build/CTestTestfile.cmake" ] || {
  echo "soak: $build is not a built test folder (set SOAK_BUILD, or build it first)" >&2
  exit 2
}
build=$(cd "$build" && pwd)
out=$build/soak
rm -rf "$out"
mkdir -p "$out/first-failures"

started=$SECONDS
failed_runs=0
for ((k = 1; k <= runs; k++)); do
  run_start=$SECONDS
  status=0
  (cd "$build" && ctest --output-on-failure --output-junit "$out/run-$k.xml" "$@") >"$out/run-$k.log" 2>&1 || status=$?
  if [ ! -s "$out/run-$k.xml" ]; then
    # ctest itself failed (a bad option, a missing test program): no run to count.
    tail -n 20 "$out/run-$k.log" >&2
    echo "soak: run $k of $runs did not run the tests (status $status); see $out/run-$k.log" >&2
    exit 2
  fi
  summary=$(grep -E '^[0-9]+% tests passed' "$out/run-$k.log" || echo "status $status")
  [ $status -eq 0 ] || failed_runs=$((failed_runs + 1))
  echo "soak: run $k of $runs: $summary ($((SECONDS - run_start)) s)"
done

# The tally, from the runs' JUnit files.
python3 - "$out" "$runs" <<'EOF'
import os, re, sys
import xml.etree.ElementTree as ET

out, runs = sys.argv[1], int(sys.argv[2])
failures, seen = {}, set()
for k in range(1, runs + 1):
    for case in ET.parse(os.path.join(out, f"run-{k}.xml")).getroot().iter("testcase"):
        name = case.get("name")
        seen.add(name)
        if case.get("status") in ("run", "notrun", "disabled") and case.find("failure") is None:
            continue
        failures[name] = failures.get(name, 0) + 1
        if failures[name] == 1:
            text = case.findtext("system-out") or ""
            file = re.sub(r"[^A-Za-z0-9_.-]", "_", name) + ".log"
            with open(os.path.join(out, "first-failures", file), "w") as f:
                f.write(f"{name}: first failed in run {k} of {runs}\n\n{text}")
for name in sorted(failures, key=lambda n: (-failures[n], n)):
    print(f"soak: {failures[name]:3d} of {runs} failed: {name}")
print(f"soak: every other test ({len(seen) - len(failures)}): 0 of {runs} failed")
EOF

echo "soak: $failed_runs of $runs runs failed, in $((SECONDS - started)) s; output in $out"
[ $failed_runs -eq 0 ]
