#!/usr/bin/env bash
# vellumark-cli as a process, as scripts run it, with no display: it loads no
# Qt; --help, --version and wrong command lines; a folder and photos;
# standard input to standard output; every --if-exists policy over a file,
# a link and a dangling link at the output's name; --output and --replace;
# a dry run; JSON lines; exit statuses; and SIGINT and SIGTERM mid-run,
# which end the run after the files in work with no temporary or
# half-written file left.
#
# usage: command_process_test.sh <path to vellumark-cli>
set -uo pipefail

cli=$(readlink -f "$1")
for tool in convert djpeg python3 ldd; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d /tmp/vm-cli-process.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# run <wanted exit status> <arguments...>: stdout in $work/out, stderr in $work/err.
run() {
  local wanted=$1
  shift
  timeout 120 "$cli" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq "$wanted" ] || fail "vellumark-cli $* ended with $status, not $wanted: $(cat "$work/err")"
}
holds() { grep -qF -- "$2" "$work/$1" || fail "$1 lacks \"$2\": $(cat "$work/$1")"; }
same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }
# A listing of a tree with every file's bytes, to tell that nothing changed.
tree_state() { (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# No display library at all, and no display needed.
ldd "$cli" | grep -i 'libQt' && fail "vellumark-cli links Qt"

run 0 --version
holds out "vellumark-cli 1.2"
run 0 --help
holds out "Usage: vellumark-cli [OPTION...] PHOTO|FOLDER|- ..."
run 2 --quality high photo.jpg
holds err "vellumark-cli: --quality: 'high' is not a valid integer value"
holds err "Try 'vellumark-cli --help' for more information."
run 2 --bogus photo.jpg
holds err "unknown option --bogus"
run 2
holds err "no photos given"

cd "$work"
mkdir -p photos outside
convert -size 640x480 gradient:navy-gold photos/a.jpg
convert -size 320x240 gradient:darkgreen-khaki photos/b.jpg
cp photos/a.jpg outside/victim.jpg
originals=$(cd photos && sha256sum a.jpg b.jpg)

# A folder: its photos, beside them under "_New" names; the originals stay.
run 0 photos
[ -s photos/a_New.jpg ] && [ -s photos/b_New.jpg ] || fail "no outputs beside the photos: $(ls photos)"
[ "$(cd photos && sha256sum a.jpg b.jpg)" = "$originals" ] || fail "an original changed"
mkdir reference && cp photos/a_New.jpg reference/a_New.jpg && cp photos/b_New.jpg reference/b_New.jpg

# Standard input to standard output: the same bytes, nothing left behind.
"$cli" - <photos/a.jpg >"$work/stdout.jpg" 2>"$work/err" || fail "- ended with $?: $(cat "$work/err")"
same "$work/stdout.jpg" reference/a_New.jpg
[ -z "$(ls -A "$TMPDIR")" ] || fail "standard input left $(ls -A "$TMPDIR")"
"$cli" - </dev/null >"$work/stdout.jpg" 2>"$work/err" && fail "an empty standard input was stamped"
holds err "vellumark-cli: -: JPEG error"
[ -z "$(ls -A "$TMPDIR")" ] || fail "a failed standard input left $(ls -A "$TMPDIR")"

# Every policy over a file, a link to a photo elsewhere and a dangling link
# at the output's name. Links are never followed: what they point to stays.
outside_before=$(tree_state outside)
for kind in file link dangling; do
  for policy in fail skip overwrite rename; do
    case_dir="$work/exists-$kind-$policy"
    mkdir -p "$case_dir"
    cp photos/a.jpg "$case_dir/a.jpg"
    case $kind in
      file) printf 'old' >"$case_dir/a_New.jpg" ;;
      link) ln -s "$work/outside/victim.jpg" "$case_dir/a_New.jpg" ;;
      dangling) ln -s "$work/outside/missing.jpg" "$case_dir/a_New.jpg" ;;
    esac
    before=$(tree_state "$case_dir")
    case $policy in
      fail) wanted=1 status=failed ;;
      skip) wanted=0 status=skipped ;;
      *) wanted=0 status=written ;;
    esac
    run "$wanted" --json "--if-exists=$policy" "$case_dir/a.jpg"
    holds out "\"status\":\"$status\""
    case $policy in
      fail | skip)
        [ "$(tree_state "$case_dir")" = "$before" ] || fail "$policy over a $kind changed the folder"
        [ "$policy" = skip ] || holds out "--if-exists=overwrite replaces it" ;;
      overwrite)
        [ -f "$case_dir/a_New.jpg" ] && [ ! -L "$case_dir/a_New.jpg" ] || fail "overwrite left a $kind in place"
        same "$case_dir/a_New.jpg" reference/a_New.jpg ;;
      rename)
        same "$case_dir/a_New-2.jpg" reference/a_New.jpg
        holds out "\"output\":\"$case_dir/a_New-2.jpg\""
        [ "$kind" = file ] || [ -L "$case_dir/a_New.jpg" ] || fail "rename replaced the $kind" ;;
    esac
    [ "$(tree_state outside)" = "$outside_before" ] || fail "$policy over a $kind changed what a link points to"
  done
done

# --output: into a folder made for it, under the photos' own names, a link
# there replaced and not followed; nothing written anywhere else.
photos_before=$(tree_state photos)
mkdir -p outputs/linked
ln -s "$work/outside/victim.jpg" outputs/linked/a.jpg
run 0 --output outputs/new photos/a.jpg photos/b.jpg
same outputs/new/a.jpg reference/a_New.jpg
same outputs/new/b.jpg reference/b_New.jpg
run 0 -o outputs/linked --if-exists=overwrite photos/a.jpg
[ ! -L outputs/linked/a.jpg ] && same outputs/linked/a.jpg reference/a_New.jpg
[ "$(tree_state photos)" = "$photos_before" ] || fail "--output wrote beside the photos"
[ "$(tree_state outside)" = "$outside_before" ] || fail "--output followed a link"

# --replace: the originals themselves.
mkdir replaced && cp photos/a.jpg photos/b.jpg replaced/
run 0 --replace replaced
same replaced/a.jpg reference/a_New.jpg
same replaced/b.jpg reference/b_New.jpg
[ "$(ls replaced | wc -l)" -eq 2 ] || fail "--replace wrote more: $(ls replaced)"

# A dry run says what it would write and writes nothing.
run 1 --dry-run photos photos/a.jpg
[ "$(tree_state photos)" = "$photos_before" ] || fail "the dry run wrote"
holds out "photos/a_New.jpg -> photos/a_New_New.jpg"
holds err "photos/a.jpg: File Exists: photos/a_New.jpg is kept"

# A name pattern names the outputs, in the dry run as in the run, and one
# that gives no name fails the photo.
mkdir patterned && cp photos/a.jpg photos/b.jpg patterned/
run 0 --dry-run --name-pattern '{n:1:2} {name}' patterned
holds out "patterned/a.jpg -> patterned/01 a.jpg"
holds out "patterned/b.jpg -> patterned/02 b.jpg"
[ "$(ls patterned | wc -l)" -eq 2 ] || fail "the dry run with a pattern wrote: $(ls patterned)"
run 0 --name-pattern '{n:1:2} {name}' -o patterned/out patterned
[ -f "patterned/out/01 a.jpg" ] && [ -f "patterned/out/02 b.jpg" ] || fail "the pattern's names: $(ls patterned/out)"
run 1 --name-pattern '{name}/x' patterned/a.jpg
holds err 'The name pattern "{name}/x" gives a.jpg a name with "/" in it: a/x'

# JSON lines, one a file, every field; a damaged photo fails, the others are
# written, and the exit status says not every file was.
mkdir mixed && cp photos/a.jpg mixed/1.jpg && printf 'not a photo' >mixed/2.jpg && cp photos/b.jpg mixed/3.jpg
run 1 --json mixed
python3 - "$work/out" <<'EOF' || fail "the JSON lines are not as told"
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert [l["input"] for l in lines] == ["mixed/1.jpg", "mixed/2.jpg", "mixed/3.jpg"], lines
assert [l["status"] for l in lines] == ["written", "failed", "written"], lines
assert lines[1]["message"].startswith("JPEG error #") and lines[1]["output"] is None, lines
assert lines[0]["output"] == "mixed/1_New.jpg" and lines[0]["message"] is None, lines
assert all(set(l) == {"input", "output", "status", "message", "milliseconds"} for l in lines), lines
assert all(isinstance(l["milliseconds"], int) and l["milliseconds"] >= 0 for l in lines), lines
EOF

# A signal mid-run: the files in work are written whole, the others not
# begun; no temporary file, no half-written output; every file told.
convert -size 1600x1200 plasma:fractal -seed 7 "$work/big.jpg" 2>/dev/null ||
  convert -size 1600x1200 gradient:navy-gold "$work/big.jpg"
for signal in INT TERM; do
  folder="$work/signal-$signal"
  mkdir -p "$folder"
  for i in $(seq -w 1 150); do cp "$work/big.jpg" "$folder/p$i.jpg"; done
  "$cli" --jobs 2 --json "$folder" >"$work/signal.json" 2>"$work/signal.err" &
  pid=$!
  for _ in $(seq 1 600); do
    compgen -G "$folder/*_New.jpg" >/dev/null && break
    sleep 0.05
  done
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 1 ] || fail "SIG$signal mid-run ended with $status, not 1: $(cat "$work/signal.err")"
  leftovers=$(cd "$folder" && ls -A | grep -v '^p[0-9]*\(_New\)\?\.jpg$')
  [ -z "$leftovers" ] || fail "SIG$signal left $leftovers"
  written=$(cd "$folder" && ls | grep -c _New)
  [ "$written" -gt 0 ] && [ "$written" -lt 150 ] || fail "SIG$signal: $written of 150 written"
  for output in "$folder"/*_New.jpg; do
    djpeg -outfile /dev/null "$output" 2>"$work/djpeg.err" && [ ! -s "$work/djpeg.err" ] ||
      fail "SIG$signal left $output half-written: $(cat "$work/djpeg.err")"
  done
  [ "$(grep -c '"status":"written"' "$work/signal.json")" -eq "$written" ] || fail "SIG$signal: written lines"
  [ "$(grep -c 'not stamped: the command was asked to stop' "$work/signal.json")" -eq $((150 - written)) ] ||
    fail "SIG$signal: the files not stamped are not all told"
done
# The outputs are those of a run that was not stopped.
mkdir whole && cp "$work/big.jpg" whole/p001.jpg
run 0 whole/p001.jpg
same whole/p001_New.jpg "$work/signal-INT/p001_New.jpg"

# --all-photos: PNG, TIFF, WebP and HEIC photos of a folder are listed and
# stamped to JPEGs named .jpg; without it, every file is read as a JPEG.
mkdir formats
for ext in png tif webp heic; do
  convert -size 64x48 gradient:navy-gold "formats/p-$ext.$ext" || fail "convert made no .$ext"
done
cp photos/b.jpg formats/j.jpg
printf 'not a photo' >formats/notes.txt
run 1 formats/p-png.png
holds err "JPEG error #52"
run 0 --all-photos --json formats
python3 - "$work/out" <<'EOF' || fail "the JSON lines of --all-photos are not as told"
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
outputs = {l["input"]: l["output"] for l in lines if l["status"] == "written"}
assert outputs == {"formats/j.jpg": "formats/j_New.jpg", "formats/p-heic.heic": "formats/p-heic_New.jpg",
                   "formats/p-png.png": "formats/p-png_New.jpg", "formats/p-tif.tif": "formats/p-tif_New.jpg",
                   "formats/p-webp.webp": "formats/p-webp_New.jpg"}, lines
EOF
for name in j p-heic p-png p-tif p-webp; do
  djpeg "formats/${name}_New.jpg" >/dev/null || fail "formats/${name}_New.jpg is no JPEG"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "passed: vellumark-cli as a process"
