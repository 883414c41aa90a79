#!/usr/bin/env bash
# End to end: a long run stopped by the user. The real program on a private X
# server lists a folder of 200 photos, large enough (1024 x 768) that a stop
# lands well inside the run (the folder is remembered in its settings file,
# with "Rename" off and "Overwrite" on, so that each output replaces its
# source), stamps "All files" while the caption follows the files in list
# order, and is stopped with Escape; a second run is stopped by "Close",
# which then ends the program. After each stop the photos stamped form a
# prefix of the list, every photo decodes whole, and the later ones are
# untouched.
#
# usage: long_run_e2e.sh <path to the program>
set -euo pipefail

program=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11_session.sh"
source "$here/e2e_steps.sh"

skip_without Xvfb xdotool convert djpeg
make_work e2e-long
error_title=$(application_title "$program")

count=200
photos="$work/photos"
mkdir -p "$photos" "$work/config"
convert -size 1024x768 gradient:navy-gold "$work/photo.jpg"
names=()
for (( i = 1; i <= count; i++ )); do
  printf -v file 'p%03d.jpg' "$i"
  cp "$work/photo.jpg" "$photos/$file"
  names+=("$file")
done
original=$(sha256sum <"$work/photo.jpg")

printf '[TForm1]\r\nDirectoryEdit1_Text=%s\r\nCheckBox2_Checked=False\r\nCheckBox5_Checked=True\r\n' "$photos" \
  >"$work/config/Vellumark.ini"

# Each photo's inode and modification time: a write replaces both.
snapshot() { (cd "$photos" && stat -c '%n %i %y' "${names[@]}"); }

# changed_prefix <before>: prints how many photos differ from the snapshot,
# failing unless they are the first ones of the list.
changed_prefix() {
  local before=$1 now n=0 seen_same=0 line
  now=$(snapshot)
  while IFS= read -r line; do
    if grep -qxF -- "$line" <<<"$before"; then
      seen_same=1
    elif [ "$seen_same" -eq 1 ]; then
      echo "${line%% *} was stamped after an untouched photo" >&2
      return 1
    else
      n=$((n + 1))
    fi
  done <<<"$now"
  echo "$n"
}

# Every photo decodes whole (djpeg's status is non-zero on a warning too),
# those not stamped yet are byte for byte the original, and no stray file
# was left.
check_photos() {
  local stamped=$1 i file
  for (( i = 0; i < count; i++ )); do
    file=${names[i]}
    djpeg -outfile /dev/null "$photos/$file" 2>/dev/null || fail "$file does not decode whole"
    if [ "$i" -ge "$stamped" ]; then
      [ "$(sha256sum <"$photos/$file")" = "$original" ] || fail "$file was touched although the run had stopped"
    fi
  done
  [ "$(ls -A "$photos" | wc -l)" -eq "$count" ] || fail "the folder holds other files: $(ls -A "$photos" | grep -v '^p[0-9]*\.jpg$' | head -3)"
}

title() { xdotool getwindowname "$window" 2>/dev/null; }

# follow_captions <until>: records the captions the run shows until one names
# a file at or past the given position; fails unless they go in list order.
follow_captions() {
  local until=$1 last=0 caption number deadline=$(( $(date +%s) + 60 ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    caption=$(title)
    if [[ "$caption" =~ ^p([0-9]{3})\.jpg$ ]]; then
      number=$((10#${BASH_REMATCH[1]}))
      [ "$number" -ge "$last" ] || fail "the caption went back from p$(printf %03d "$last").jpg to $caption"
      last=$number
      [ "$number" -ge "$until" ] && return 0
    fi
    sleep 0.01
  done
  fail "the run did not reach p$(printf %03d "$until").jpg"
}

# The run has ended when no photo has changed for a second and a half.
wait_until_still() {
  local before after
  before=$(snapshot)
  for (( tries = 0; tries < 40; tries++ )); do
    sleep 1.5
    after=$(snapshot)
    [ "$after" = "$before" ] && return 0
    before=$after
  done
  fail "the run did not stop"
}

export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

start_xvfb "$work" || fail "no X server"
cd "$work"
XDG_CONFIG_HOME="$work/config" "$program" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear"

click_at "${text_tab[@]}"
click_at "${all_files[@]}"

# First run: Escape once the caption has come to the second photo.
untouched=$(snapshot)
click_at "${start_button[@]}"
follow_captions 2
xdotool key --clearmodifiers Escape
wait_until_still
stamped=$(changed_prefix "$untouched") || fail "the first run did not stamp a prefix of the list"
[ "$stamped" -ge 2 ] && [ "$stamped" -lt "$count" ] || fail "Escape left $stamped of $count photos stamped"
[ "$(title)" = "${names[stamped-1]}" ] || fail "the caption is \"$(title)\", not the last photo stamped, ${names[stamped-1]}"
check_photos "$stamped"
not_running "$app_pid" && fail "the program ended at Escape"
has_window "$error_title" && fail "an error box came at the stop"

# Second run, from the first photo again: "Close" once it has come to the
# second. The program then ends by itself.
after_first=$(snapshot)
click_at "${start_button[@]}"
follow_captions 2
click_at "${close_button[@]}"
poll 30 not_running "$app_pid" || fail "Close during the run did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
restamped=$(changed_prefix "$after_first") || fail "the second run did not stamp a prefix of the list"
[ "$restamped" -ge 2 ] && [ "$restamped" -lt "$count" ] || fail "Close left $restamped of $count photos stamped again"
check_photos "$(( restamped > stamped ? restamped : stamped ))"
tr -d '\r' <"$work/config/Vellumark.ini" | grep -qxF "CheckBox2_Checked=False" || fail "the settings were not written at the close"

echo "passed: 200 photos, stopped by Escape after $stamped and by Close after $restamped, each stamped photo whole and the later ones untouched"
