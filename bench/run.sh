#!/usr/bin/env bash
# Runs every benchmark built in the given build folder, then the side-by-side
# comparison with other tools (bench/compare/run.sh), which writes
# docs/PERFORMANCE.md. Each benchmark measures its reference in the same run
# and reports ratios, since the machine is shared.
set -euo pipefail
build_dir=${1:-build}
status=0
for exe in "$build_dir"/bench/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_counters_tabular=true || status=1
done
echo "== compare"
bash "$(dirname "$0")/compare/run.sh" "$build_dir" || status=1
exit $status
