#!/usr/bin/env bash
# Runs every benchmark built in the given build folder, then the side-by-side
# comparison with other tools (bench/compare/run.sh), which writes
# docs/PERFORMANCE.md. Each benchmark measures its reference in the same run
# and reports ratios, since the machine is shared.
set -euo pipefail
build_dir=${1:-build}
status=0
# Each suite's figures as JSON too; the comparison's page takes the listing's.
results=$build_dir/bench-results
mkdir -p "$results"
results=$(cd "$results" && pwd)
rm -f "$results"/*.json
for exe in "$build_dir"/bench/*_bench; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  echo "== $name"
  "$exe" --benchmark_counters_tabular=true --benchmark_out="$results/$name.json" --benchmark_out_format=json ||
    status=1
done
echo "== compare"
listing=$results/listing_bench.json
[ -s "$listing" ] || listing=
LISTING_JSON=$listing bash "$(dirname "$0")/compare/run.sh" "$build_dir" || status=1
exit $status
