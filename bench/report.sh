#!/usr/bin/env bash
# Runs the benchmark table several times and writes bench/REPORT.md: the
# machine, the date, the last table as printed, and every figure's median
# with its smallest and largest value over the runs.
#   bench/report.sh BUILD [RUNS]
# BUILD is a build directory that `make` has built; RUNS defaults to 3.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-3}
report="$here/REPORT.md"

tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT

started=$(date -u '+%Y-%m-%d %H:%M')
loads=()
for ((i = 1; i <= runs; ++i)); do
  loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
  echo "report.sh: run $i of $runs (load average ${loads[-1]})" >&2
  "$here/run.sh" "$build" >"$tables/$i.txt"
done

buildtype=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null)
commit=$(git -C "$here" rev-parse --short HEAD 2>/dev/null)
peer=$(dialog --version 2>/dev/null | sed 's/^Version: //')
cpu=$(grep -m1 '^model name' /proc/cpuinfo | sed 's/^model name[[:space:]]*:[[:space:]]*//')
{
  echo "# Benchmark figures"
  echo
  echo "Measured from $started to $(date -u '+%H:%M') UTC on $(nproc) CPUs, ${cpu:-unknown CPU}, Linux $(uname -r);"
  echo "vornapp built from the tree at commit ${commit:-unknown}, build type ${buildtype:-unknown}; the peer is dialog ${peer:-(not installed)}."
  echo "$runs runs of \`bench/run.sh\` one after another; load average (1, 5, 15 min) at the start of each run:"
  for ((i = 0; i < runs; ++i)); do echo "run $((i + 1)): ${loads[$i]}"; done | sed 's/^/    /'
  echo
  echo "The dialog_ rows come from \`dialog --form\` given the application form's thirty fields, with their"
  echo "labels and widths, each at its place in the box, in the same pty at 80x25, TERM=xterm-256color;"
  echo "the sessions of the two programs take turns within one benchmark program (bench/peer_bench.cpp),"
  echo "and each peer_..._ratio is vornapp's figure over dialog's (below 1: vornapp is faster or smaller)."
  echo
  echo "## The last run's table, as printed"
  echo
  echo '```'
  cat "$tables/$runs.txt"
  echo '```'
  echo
  echo "## Every figure over the $runs runs"
  echo
  echo "Median, smallest and largest value; n/a where a run could not take the figure."
  echo
  echo '```'
  # The table's columns: name, value, the unit in eight characters (it may
  # hold a blank), then the description.
  awk -v runs="$runs" '
    FNR <= 2 { next }
    {
      name = $1
      rest = $0
      sub(/^[^ ]+ +[^ ]+ /, "", rest)
      u = substr(rest, 1, 8)
      sub(/ +$/, "", u)
      if (!(name in seen)) { seen[name] = 1; order[++count] = name; unit[name] = u }
      if ($2 != "n/a") { n[name]++; value[name, n[name]] = $2 + 0 }
    }
    function sortvalues(name,    i, j, t) {
      for (i = 1; i <= n[name]; ++i)
        for (j = i + 1; j <= n[name]; ++j)
          if (value[name, j] < value[name, i]) { t = value[name, i]; value[name, i] = value[name, j]; value[name, j] = t }
    }
    END {
      printf "%-30s %12s %12s %12s %-8s %s\n", "name", "median", "smallest", "largest", "unit", "runs"
      printf "%-30s %12s %12s %12s %-8s %s\n", "----", "------", "--------", "-------", "----", "----"
      for (k = 1; k <= count; ++k) {
        name = order[k]
        m = n[name] + 0
        if (m == 0) { printf "%-30s %12s %12s %12s %-8s %d\n", name, "n/a", "n/a", "n/a", unit[name], 0; continue }
        sortvalues(name)
        median = m % 2 == 1 ? value[name, (m + 1) / 2] : (value[name, m / 2] + value[name, m / 2 + 1]) / 2
        printf "%-30s %12.6g %12.6g %12.6g %-8s %d\n", name, median, value[name, 1], value[name, m], unit[name], m
      }
    }
  ' $(for ((i = 1; i <= runs; ++i)); do echo "$tables/$i.txt"; done)
  echo '```'
} >"$report"
echo "report.sh: wrote $report" >&2
