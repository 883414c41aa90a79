#!/usr/bin/env bash
# The manual page as man shows it: without warnings, dated with the package's
# release (the changelog's latest entry, as the metainfo's release is) and
# with its version, and covering the window's choices, the Options dialog,
# the fields, the files of choices, the keys and examples.
#
# usage: manual_page_test.sh <source folder> <version>
set -uo pipefail

source_dir=$1
version=$2
page="$source_dir/desktop/vellumark.1"
command -v man >/dev/null || { echo "skipped: man is not installed"; exit 77; }
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

shown=$(mktemp /tmp/vm-man.XXXXXX)
trap 'rm -f "$shown"' EXIT
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$shown") || fail "man could not show the page"
[ -z "$warnings" ] || fail "man warns: $warnings"

# The release: the date of the changelog's first entry.
released=$(sed -n 's/^ -- .*>  //p' "$source_dir/packaging/changelog" | head -n1)
release_date=$(date -u -d "$released" +%Y-%m-%d) || fail "no release date in the changelog"
read -r _ _ page_date page_version < <(sed -n 's/^\.TH \([^ ]*\) \([^ ]*\) \([^ ]*\) "\([^"]*\)".*/\1 \2 \3 \4/p' "$page")
[ "$page_date" = "$release_date" ] || fail "the page is dated $page_date, the release $release_date"
[ "$page_version" = "Vellumark $version" ] || fail "the page is of \"$page_version\", not Vellumark $version"
grep -qF "<release version=\"@PROJECT_VERSION@\" date=\"$release_date\"" \
  "$source_dir/desktop/org.vellumark.Vellumark.metainfo.xml.in" || fail "the metainfo's release is not of $release_date"

for heading in "THE WINDOW" "THE OPTIONS DIALOG" "FIELDS" "FILES OF CHOICES" "KEYS" "EXAMPLES" "EXIT STATUS"; do
  grep -qx "$heading" "$shown" || fail "no section $heading"
done
# Words may be hyphenated at a line's end; compare without the breaks.
text=$(tr '\n' ' ' <"$shown" | sed 's/‐ *//g; s/  */ /g')
for part in "Escape" "Ctrl+comma" "Stretch Image" "Keep proportions" "Show stamp" "Custom colour…" \
  "Keep the photo's information" "without the location" "Keep the file's modification time" \
  "Size relative to the picture" "Offsets from" "Fields in the text" "Around the text" "Box opacity" \
  "Stamp each photo once" "Restore defaults" "Save choices as…" "Load choices…" \
  "{name}" "{date}" "{time}" "{camera}" "{n}" "{{" "Vellumark.ini" "[Options]" "xvfb-run"; do
  case "$text" in
    *"$part"*) ;;
    *) fail "the page does not mention \"$part\"" ;;
  esac
done

[ "$failures" -eq 0 ] || exit 1
echo "passed: the manual page of Vellumark $version, $release_date, covers the window, the Options and the keys"
