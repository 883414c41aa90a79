#!/usr/bin/env bash
# Runs every benchmark built in the given build folder. Each benchmark measures
# its reference in the same run and reports ratios, since the machine is shared.
set -euo pipefail
build_dir=${1:-build}
status=0
for exe in "$build_dir"/bench/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_counters_tabular=true || status=1
done
exit $status
