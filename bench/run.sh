#!/usr/bin/env bash
# Runs every benchmark and prints one table of figures.
#   bench/run.sh BUILD
# BUILD is a build directory that `make` has built; nothing is built here.
# Benchmarks are the programs BUILD/bench/*_bench and the scripts
# bench/*_bench.sh (called with BUILD); each prints tab-separated lines of
# name, value, unit and what. A figure that could not be taken shows n/a.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
build=$(cd "$build" && pwd) || { echo "run.sh: no build directory $1" >&2; exit 1; }

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

for program in "$build"/bench/*_bench; do
  [ -x "$program" ] || continue
  "$program" >>"$figures" || echo "$(basename "$program")	n/a	-	the benchmark program failed" >>"$figures"
done
for script in "$here"/*_bench.sh; do
  [ -f "$script" ] || continue
  bash "$script" "$build" >>"$figures" || echo "$(basename "$script")	n/a	-	the benchmark script failed" >>"$figures"
done

awk -F'\t' '
  BEGIN { printf "%-30s %12s %-8s %s\n", "name", "value", "unit", "what"
          printf "%-30s %12s %-8s %s\n", "----", "-----", "----", "----" }
  NF >= 4 { printf "%-30s %12s %-8s %s\n", $1, $2, $3, $4 }
' "$figures"
exit 0
