#!/usr/bin/env bash
# The side-by-side comparison: Vellumark, a bare libjpeg-turbo round trip and
# the tools a photographer could use instead, each as a whole process on real
# photographs. Writes docs/PERFORMANCE.md and its plots.
#
# Usage: bench/compare/run.sh [BUILD_DIR]   (default build; make bench runs it)
#   ROUNDS=n   rounds, the first of them dropped (default 11, at least 8)
#   QUICK=1    3 rounds as a smoke check; the page goes to BUILD_DIR/bench-compare/
#   LISTING_JSON=file  the listing benchmark's figures of this run (bench/run.sh
#              passes them); otherwise the listing benchmark runs here first
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "${1:-build}" && pwd)
work=$build_dir/bench-compare

if [ "${QUICK:-0}" = 1 ]; then
  rounds=${ROUNDS:-3}
  page_dir=$work
else
  rounds=${ROUNDS:-11}
  page_dir=$root/docs
  if [ "$rounds" -lt 8 ]; then
    echo "ROUNDS=$rounds: a page for docs/ needs at least 8 rounds (7 after the first is dropped); use QUICK=1" >&2
    exit 2
  fi
fi

for exe in bench/compare/bare_roundtrip bench/compare/stamp_driver bench/compare/outside_stamp bench/listing_bench \
  cli/vellumark-cli; do
  if [ ! -x "$build_dir/$exe" ]; then
    echo "$build_dir/$exe is missing: build first (make build)" >&2
    exit 1
  fi
done

bash "$root/scripts/install-deps.sh" --bench

mkdir -p "$work"
listing=${LISTING_JSON:-}
if [ -z "$listing" ]; then
  echo "Listing benchmark"
  listing=$work/listing.json
  "$build_dir/bench/listing_bench" --benchmark_filter=BM_ListingScaling --benchmark_out="$listing" \
    --benchmark_out_format=json >/dev/null
fi
echo "Making the pictures in $work"
bash "$root/bench/compare/make_pictures.sh" "$work" 200

python3 "$root/bench/compare/measure.py" --build "$build_dir" --work "$work" --rounds "$rounds" \
  --listing "$listing" --output "$work/results.json"
echo "What changes outside the stamp"
wallpaper() { echo "/usr/share/wallpapers/$1/contents/images/2560x1600.jpg"; }
"$build_dir/bench/compare/outside_stamp" "$work/outside" "$(wallpaper EveningGlow)" "$(wallpaper Path)" \
  "$(wallpaper ColorfulCups)" "$(wallpaper Kite)" >"$work/outside.md"
python3 "$root/bench/compare/report.py" "$work/results.json" --output "$page_dir" \
  --notes "$root/bench/compare/NOTES.md" --outside "$work/outside.md"
echo "Wrote $page_dir/PERFORMANCE.md"
