#!/usr/bin/env bash
# vellumark-cli --watch: a burst of 1,000 photos arriving in the folder, half
# written there and closed, half moved in from beside it, is stamped whole,
# each photo once and none of the command's own outputs, with the bytes a
# plain run writes; files that are no photos, hidden ones among them, are
# passed over; SIGTERM ends the watch at once with exit status 0 and no
# temporary file. The same with --replace, whose outputs arrive under the
# photos' own names, and with --all-photos, whose PNG and HEIC arrivals are
# stamped to JPEGs.
#
# usage: watch_burst_test.sh <path to vellumark-cli>
set -uo pipefail

cli=$(readlink -f "$1")
command -v convert >/dev/null || { echo "skipped: no convert"; exit 77; }
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d /tmp/vm-cli-watch.XXXXXX)
watcher=""
trap '[ -n "$watcher" ] && kill "$watcher" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$work/staging"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

count=1000
convert -size 320x240 gradient:navy-gold "$work/photo.jpg"
# The bytes a plain run writes.
mkdir "$work/reference" && cp "$work/photo.jpg" "$work/reference/photo.jpg"
"$cli" -q "$work/reference/photo.jpg" || fail "the plain run failed"

# watch <folder> <options...>: starts the watch and waits until it listens.
watch() {
  local folder=$1
  shift
  mkdir -p "$folder"
  "$cli" --watch "$folder" --json "$@" >"$work/watch.json" 2>"$work/watch.err" &
  watcher=$!
  # A photo there before the watch began is no arrival.
  sleep 0.5
}
# Ends the watch with SIGTERM, at once and with exit status 0.
stop_watch() {
  kill -TERM "$watcher"
  local waited=0
  while kill -0 "$watcher" 2>/dev/null && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -0 "$watcher" 2>/dev/null && fail "the watch did not end at SIGTERM"
  wait "$watcher"
  local status=$?
  watcher=""
  [ "$status" -eq 0 ] || fail "the watch ended with $status: $(cat "$work/watch.err")"
}
# wait_for <count> <pattern>: until that many files match in the folder.
wait_for() {
  local waited=0
  while [ "$(find "$1" -maxdepth 1 -name "$2" | wc -l)" -lt "$3" ] && [ "$waited" -lt 1200 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
}
# The burst: written in place and closed, or moved in from beside the folder.
burst() {
  local folder=$1 i
  for i in $(seq -w 1 "$count"); do
    if ((10#$i % 2)); then
      cp "$work/photo.jpg" "$folder/p$i.jpg"
    else
      cp "$work/photo.jpg" "$work/staging/p$i.jpg" && mv "$work/staging/p$i.jpg" "$folder/p$i.jpg"
    fi
  done
  printf 'notes' >"$folder/notes.txt"
  cp "$work/photo.jpg" "$folder/.hidden.jpg"
}

folder="$work/incoming"
mkdir -p "$folder" && cp "$work/photo.jpg" "$folder/before.jpg"
watch "$folder"
burst "$folder"
wait_for "$folder" 'p*_New.jpg' "$count"
sleep 1 # time for any wrongful second round
stop_watch
[ "$(find "$folder" -name 'p*_New.jpg' | wc -l)" -eq "$count" ] || fail "$(find "$folder" -name '*_New.jpg' | wc -l) outputs"
[ -z "$(find "$folder" -name '*_New_New*')" ] || fail "an output was stamped again"
[ ! -e "$folder/before_New.jpg" ] || fail "a photo there before the watch was stamped"
[ ! -e "$folder/.hidden_New.jpg" ] && [ ! -e "$folder/notes_New.txt" ] || fail "what is no photo was stamped"
[ -z "$(find "$folder" -name '.*' ! -name .hidden.jpg)" ] || fail "temporary files: $(find "$folder" -name '.*')"
for output in "$folder"/p*_New.jpg; do
  cmp -s "$output" "$work/reference/photo_New.jpg" || fail "$output differs from a plain run's"
done
[ "$(grep -c '"status":"written"' "$work/watch.json")" -eq "$count" ] || fail "not $count written lines"
[ "$(wc -l <"$work/watch.json")" -eq "$count" ] || fail "other lines: $(grep -v written "$work/watch.json" | head -3)"

# --replace: each output arrives under its photo's own name, and is no arrival.
folder="$work/replaced"
count=200
watch "$folder" --replace
burst "$folder"
wait_for "$folder" 'p*.jpg' "$count"
sleep 2
stop_watch
[ "$(grep -c '"status":"written"' "$work/watch.json")" -eq "$count" ] ||
  fail "--replace: $(grep -c '"status":"written"' "$work/watch.json") written lines of $count"
for photo in "$folder"/p*.jpg; do
  cmp -s "$photo" "$work/reference/photo_New.jpg" || fail "$photo is not stamped once"
done

# --all-photos: a PNG and a HEIC arriving are stamped to JPEGs named .jpg;
# a file that is no photo is still passed over.
folder="$work/phone"
watch "$folder" --all-photos
convert -size 64x48 gradient:navy-gold "$work/staging/a.png"
convert -size 64x48 gradient:navy-gold "$work/staging/b.heic"
mv "$work/staging/a.png" "$work/staging/b.heic" "$folder/"
printf 'notes' >"$folder/notes.txt"
wait_for "$folder" '*_New.jpg' 2
sleep 1
stop_watch
[ -s "$folder/a_New.jpg" ] && [ -s "$folder/b_New.jpg" ] || fail "--all-photos: outputs $(ls "$folder")"
[ "$(grep -c '"status":"written"' "$work/watch.json")" -eq 2 ] || fail "--all-photos: $(cat "$work/watch.json")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "passed: a burst of photos arriving in a watched folder"
