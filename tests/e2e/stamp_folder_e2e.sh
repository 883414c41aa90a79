#!/usr/bin/env bash
# End to end: the real program on a private X server, driven like a user.
# Types a photo folder into the folder box key by key, and a quality into the
# quality box, without an error box at any key; selects both photos, stamps them,
# stamps the first again and answers the overwrite question with Enter,
# ticks "Overwrite" and closes the window; then starts the program again,
# which lists the remembered folder and stamps over the existing output
# without a question, and checks the written files, the untouched originals
# and the settings file.
#
# usage: stamp_folder_e2e.sh <path to the Vellumark program>
set -euo pipefail

program=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_session.sh"
source "$here/e2e_steps.sh"

require_tools Xvfb xdotool convert identify
make_work e2e
error_title=$(application_title "$program")

photos="$work/photos"
mkdir -p "$photos" "$work/config"
convert -size 320x240 gradient:navy-gold "$photos/a.jpg"
convert -size 200x150 gradient:darkgreen-khaki "$photos/b.jpg"
originals=$(cd "$photos" && sha256sum a.jpg b.jpg)

# In sanitizer builds, pass over what the desktop libraries keep at exit.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

start_xvfb "$work" || fail "no X server"
cd "$work"
XDG_CONFIG_HOME="$work/config" "$program" >"$work/program.log" 2>&1 &
app_pid=$!

window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear"

# Types the text key by key; no key may bring an error box.
type_keys() {
  local text=$1 i
  for (( i = 0; i < ${#text}; i++ )); do
    xdotool type --clearmodifiers --delay 0 -- "${text:i:1}"
    has_window "$error_title" && fail "an error box came after typing \"${text:0:i+1}\""
  done
  return 0
}

# The folder, with a typo mended on the way: the partial paths that name
# nothing bring no box, and leaving the box with a folder named brings none.
click_at "${folder_box[@]}"
type_keys "${photos%/*}/photoz"
xdotool key --clearmodifiers BackSpace
type_keys "s"
xdotool key --clearmodifiers Return
# The quality: emptied, then typed.
click_at "${jpeg_tab[@]}"
click_at "${quality_box[@]}"
xdotool key --clearmodifiers ctrl+a BackSpace
type_keys "75"
click_at "${file_tab[@]}"
# A box for the last key or for leaving the box would be up by now.
sleep 0.3
has_window "$error_title" && fail "an error box is open after typing the folder and the quality"

# Preview the first photo, extend the selection to the second, stamp both.
click_at "${first_item[@]}"
xdotool key --clearmodifiers shift+Down
click_at "${start_button[@]}"
new_files_written() { [ -s "$photos/a_New.jpg" ] && [ -s "$photos/b_New.jpg" ] && has_window b.jpg; }
poll 30 new_files_written || fail "the first run did not write a_New.jpg and b_New.jpg"
has_window Confirm && fail "the first run asked a question"
first_inode=$(stat -c %i "$photos/a_New.jpg")

# Nothing is selected after the run: the first entry is stamped again and
# its output exists, so the overwrite question comes; Enter answers Yes.
click_at "${start_button[@]}"
wait_for_window 30 Confirm >/dev/null || fail "the second run did not ask to overwrite"
xdotool key --clearmodifiers Return
replaced() { [ -s "$photos/a_New.jpg" ] && [ "$(stat -c %i "$photos/a_New.jpg")" != "$first_inode" ]; }
poll 30 replaced || fail "answering Yes did not replace a_New.jpg"
poll 10 no_window Confirm || fail "the question stayed open"

close_and_wait() {
  click_at "${close_button[@]}"
  poll 20 not_running "$app_pid" || fail "Close did not end the program"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with exit code $status"
}

# Tick "Overwrite", a remembered choice, and close.
click_at "${text_tab[@]}"
click_at "${overwrite_box[@]}"
close_and_wait

ini="$work/config/Vellumark.ini"
[ -s "$ini" ] || fail "Vellumark.ini was not written"
tr -d '\r' <"$ini" | grep -qxF "[TForm1]" || fail "Vellumark.ini has no [TForm1] section"
tr -d '\r' <"$ini" | grep -qxF "DirectoryEdit1_Text=$photos" || fail "Vellumark.ini does not hold the folder"
tr -d '\r' <"$ini" | grep -qxF "CheckBox5_Checked=True" || fail "Vellumark.ini does not hold the ticked Overwrite"
tr -d '\r' <"$ini" | grep -qxF "RxSlider1_Value=75" || fail "Vellumark.ini does not hold the typed quality"

# The next start lists the remembered folder with "Overwrite" ticked: "Start"
# stamps its first entry over the existing a_New.jpg without asking.
XDG_CONFIG_HOME="$work/config" "$program" >>"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear the second time"
second_inode=$(stat -c %i "$photos/a_New.jpg")
click_at "${start_button[@]}"
replaced_again() { [ "$(stat -c %i "$photos/a_New.jpg")" != "$second_inode" ] && has_window a.jpg; }
poll 30 replaced_again || fail "the restarted program did not stamp the remembered folder's first photo"
has_window Confirm && fail "the restarted program asked although Overwrite was remembered"
close_and_wait

for name in a_New.jpg b_New.jpg; do
  format=$(identify -format '%m %wx%h %Q' "$photos/$name" 2>/dev/null) || fail "$name is not a readable picture"
  case "$name:$format" in
    a_New.jpg:"JPEG 320x240 75" | b_New.jpg:"JPEG 200x150 75") ;;
    *) fail "$name is \"$format\"" ;;
  esac
done
[ "$(cd "$photos" && sha256sum a.jpg b.jpg)" = "$originals" ] || fail "an original photo changed"

echo "passed: typed the folder and the quality without a box, stamped two photos, answered the overwrite question, closed; the restart remembered the folder and Overwrite"
