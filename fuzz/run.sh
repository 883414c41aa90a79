#!/usr/bin/env bash
# Runs each fuzz harness on its seed corpus for a bounded time and a bounded
# number of inputs, whichever ends first, and prints the executions and
# findings. Usage: fuzz/run.sh <build-dir> [seconds-per-harness] [inputs-per-harness]
set -euo pipefail
build_dir=${1:-build-fuzz}
seconds=${2:-180}
runs=${3:-5000000}
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
"$build_dir/fuzz/make_seeds" "$build_dir/fuzz/seeds"
status=0
for harness in "$build_dir"/fuzz/*_fuzzer; do
  [ -x "$harness" ] || continue
  name=$(basename "$harness" _fuzzer)
  corpus="$build_dir/fuzz/corpus-$name"
  seeds="$build_dir/fuzz/seeds/$name"
  artifacts="$build_dir/fuzz/artifacts-$name/"
  mkdir -p "$corpus" "$artifacts"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  log="$build_dir/fuzz/$name.log"
  echo "== $name: ${seconds}s or $runs inputs"
  if "$harness" -max_total_time="$seconds" -runs="$runs" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    result="no findings"
  else
    result="FINDING (see $artifacts)"
    status=1
  fi
  executed=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' | tail -1)
  echo "   executions: ${executed:-?}; corpus: $(ls "$corpus" | wc -l) inputs; $result"
  # A finding's kind and where it stopped, so that a log alone tells what failed.
  if [ "$result" != "no findings" ]; then
    grep -E '^SUMMARY:|ERROR: libFuzzer|^==[0-9]+==ERROR' "$log" | head -3 | sed 's/^/   /' || true
    grep -E '^    #[0-9]+ ' "$log" | grep -v -E 'libFuzzer|fuzzer::|__sanitizer|operator new' | head -6 | sed 's/^/   /' || true
  fi
done
exit $status
