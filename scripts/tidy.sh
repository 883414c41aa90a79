#!/usr/bin/env bash
# Runs clang-tidy (naming and readability, see .clang-tidy) on the C++ files
# that the recent commits touched: those of the day before HEAD's commit, or
# every file with --all.
#
# usage: tidy.sh <build dir with compile_commands.json> [--all]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
[ -f "$build_dir/compile_commands.json" ] || { echo "no $build_dir/compile_commands.json; build first" >&2; exit 1; }

if [ "${2:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files '*.cpp' | grep -v '^fuzz/')
else
  since=$(git log -1 --format=%ct HEAD)
  since=$((since - 86400))
  mapfile -t files < <(git log --since="@$since" --name-only --format= HEAD -- '*.cpp' |
    sort -u | grep -v '^fuzz/' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no C++ file to check"
  exit 0
fi
echo "tidy: checking ${#files[@]} files"
status=0
output=$(printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build_dir" --quiet 2>&1) || status=$?
# clang-tidy counts the warnings of system headers it suppressed; only ours matter.
grep -v -E 'warnings? (and [0-9]+ errors? )?generated\.$' <<<"$output" || true
exit $status
