#!/usr/bin/env bash
# vellumark-cli's manual page and bash completion against the program: the
# page shows without warnings, is dated and versioned as the release, and
# tells of every option --help lists; the completion offers them all, the
# policies of --if-exists, and photos and folders for the paths.
#
# usage: manual_page_test.sh <path to vellumark-cli> <source folder> <version>
set -uo pipefail

cli=$(readlink -f "$1")
source_dir=$2
version=$3
page="$source_dir/cli/vellumark-cli.1"
command -v man >/dev/null || { echo "skipped: man is not installed"; exit 77; }
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
work=$(mktemp -d /tmp/vm-cli-man.XXXXXX)
trap 'rm -rf "$work"' EXIT

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$work/page.txt") ||
  fail "man could not show the page"
[ -z "$warnings" ] || fail "man warns: $warnings"
released=$(sed -n 's/^ -- .*>  //p' "$source_dir/packaging/changelog" | head -n1)
release_date=$(date -u -d "$released" +%Y-%m-%d)
grep -qx ".TH VELLUMARK-CLI 1 $release_date \"Vellumark $version\" \"User Commands\"" "$page" ||
  fail "the page is not of the release $release_date, Vellumark $version: $(head -n1 "$page")"
for heading in CHOICES OPTIONS OUTPUT SIGNALS "EXIT STATUS" EXAMPLES; do
  grep -qx "$heading" "$work/page.txt" || fail "no section $heading"
done

# Every long option of --help, "--[no-]box" as --box and --no-box.
"$cli" --help | sed -nE 's/^ +(-[a-z], )?(--(\[no-\])?[a-z-]+).*/\2/p' |
  sed -E 's/^--\[no-\](.*)$/--\1\n--no-\1/' >"$work/options"
[ "$(wc -l <"$work/options")" -ge 40 ] || fail "--help lists only: $(cat "$work/options")"
# Hyphens at line ends aside, as man may break words there.
text=$(tr '\n' ' ' <"$work/page.txt" | sed 's/‐ *//g')
while read -r option; do
  case "$text" in
    *"$option"*) ;;
    *) fail "the page does not tell of $option" ;;
  esac
done <"$work/options"

completion=/usr/share/bash-completion/bash_completion
if [ -r "$completion" ]; then
  mkdir -p "$work/photos/sub" && touch "$work/photos/a.jpg" "$work/photos/B.JPG" "$work/photos/notes.txt"
  cat >"$work/complete.sh" <<SCRIPT
source $completion
PATH="$(dirname "$cli"):\$PATH"
source "$source_dir/cli/vellumark-cli.bash"
cd "$work"
complete_line() {
  COMP_LINE="\$1"; COMP_POINT=\${#COMP_LINE}
  read -ra COMP_WORDS <<<"\$COMP_LINE"
  [[ \$COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vellumark_cli vellumark-cli "\${COMP_WORDS[COMP_CWORD]}" "\${COMP_WORDS[COMP_CWORD-1]}"
  printf '%s\n' "\${COMPREPLY[@]}" | sort | tr '\n' ' '
}
complete_line "vellumark-cli --" >options.txt
echo "\$(complete_line "vellumark-cli --if-exists ")|\$(complete_line "vellumark-cli photos/")|\$(complete_line "vellumark-cli -o photos/")"
SCRIPT
  got=$(bash "$work/complete.sh" 2>&1)
  [ "$got" = "fail overwrite rename skip |photos/B.JPG photos/a.jpg photos/sub |photos/sub " ] ||
    fail "the completion gives: $got"
  while read -r option; do
    grep -qw -- "$option" "$work/options.txt" || fail "the completion does not offer $option"
  done <"$work/options"
fi

[ "$failures" -eq 0 ] || exit 1
echo "passed: vellumark-cli's manual page and completion tell of every option"
