#!/usr/bin/env bash
# End to end: the real program on a private X server, driven like a user.
# Types a photo folder into the folder box key by key, and a quality into the
# quality box, without an error box at any key; selects both photos, stamps them,
# stamps the first again and answers the overwrite question with Enter,
# ticks "Overwrite" and closes the window; then starts the program again,
# which lists the remembered folder and stamps over the existing output
# without a question, and checks the written files, the untouched originals
# and the settings file. Last it opens a camera's photo, sets choices in the
# Options dialog from the keyboard, saves them as a file of choices, stamps
# the photo three times and checks what the stamped files carry.
#
# usage: stamp_folder_e2e.sh <path to the Vellumark program> <path to make_photo>
set -euo pipefail

program=$(readlink -f "$1")
make_photo=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11_session.sh"
source "$here/e2e_steps.sh"

skip_without Xvfb xdotool convert identify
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
first_inode=$(stat -c %i "$photos/b_New.jpg")

# Nothing is selected after the run, and the focus is on the photo on show,
# the last one stamped: it is stamped again and its output exists, so the
# overwrite question comes; Enter answers Yes.
click_at "${start_button[@]}"
wait_for_window 30 Confirm >/dev/null || fail "the second run did not ask to overwrite"
xdotool key --clearmodifiers Return
replaced() { [ -s "$photos/b_New.jpg" ] && [ "$(stat -c %i "$photos/b_New.jpg")" != "$first_inode" ] && has_window b.jpg; }
poll 30 replaced || fail "answering Yes did not replace b_New.jpg, the photo on show"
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

# --- The Options dialog -------------------------------------------------

camera="$work/camera"
mkdir -p "$camera"
"$make_photo" "$camera/m.jpg" "$work/m.icc" || fail "make_photo did not make the camera's photo"
touch -d '2020-05-01 12:00:00' "$camera/m.jpg"
source_time=$(stat -c %Y "$camera/m.jpg")

# White text on a red box, so that the box shows where the text went; the
# stamp text escapes a brace.
sed -i -e 's/^Edit1_Text=.*\r$/Edit1_Text={{n}\r/' -e 's/^CheckBox6_Checked=.*\r$/CheckBox6_Checked=True\r/' \
  -e 's/^ColorComboBox1_ColorValue=.*\r$/ColorComboBox1_ColorValue=16777215\r/' \
  -e 's/^ColorComboBox2_ColorValue=.*\r$/ColorComboBox2_ColorValue=255\r/' "$ini"
grep -q "^\[Options\]" "$ini" && fail "Vellumark.ini has an [Options] section before the dialog was opened"

XDG_CONFIG_HOME="$work/config" "$program" "$camera/m.jpg" >>"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear the third time"
preview=(200 200)      # Image1, where a click changes nothing
stamp_text=(240 22)    # Edit1

# open_options: Ctrl+comma in the window opens the dialog, which has the keyboard.
open_options() {
  click_at "${preview[@]}"
  xdotool key --clearmodifiers ctrl+comma
  wait_for_window 10 Options >/dev/null || fail "Ctrl+comma did not open the Options dialog"
  sleep 0.3
}
# A button pressed by its letter stays down a moment, and Escape then only
# lets it up.
close_options() {
  sleep 0.3
  xdotool key --clearmodifiers Escape
  poll 10 no_window Options || fail "Escape did not close the Options dialog"
}

# Keep the photo's information, without the location; keep the modification
# time; offsets from the top right (three down from bottom left); fields.
open_options
xdotool key --clearmodifiers --delay 150 alt+k alt+c alt+m alt+f Down Down Down alt+t
# Save choices as…: the file dialog takes a path typed into its name box.
choices="$work/lake-choices.ini"
xdotool key --clearmodifiers alt+s
wait_for_window 10 "Save choices as" >/dev/null || fail "Save choices as… did not ask for a file name"
sleep 0.3
xdotool type --clearmodifiers --delay 0 -- "$choices"
xdotool key --clearmodifiers Return
poll 10 test -s "$choices" || fail "no file of choices was written"
poll 10 no_window "Save choices as" || fail "the file dialog stayed open"
sleep 0.3
close_options

# Start stamps the photo the command line selected.
stamp() {
  local before
  before=$(stat -c %i "$camera/m_New.jpg" 2>/dev/null || echo none)
  click_at "${start_button[@]}"
  written() { [ -s "$camera/m_New.jpg" ] && [ "$(stat -c %i "$camera/m_New.jpg")" != "$before" ] && has_window m.jpg; }
  poll 30 written || fail "Start did not write m_New.jpg ($1)"
  has_window Confirm && fail "the run asked a question although Overwrite was remembered ($1)"
  # Kept with its modification time, which the options also keep.
  cp -p "$camera/m_New.jpg" "$work/$1.jpg"
}
set_stamp_text() {
  click_at "${stamp_text[@]}"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --clearmodifiers --delay 0 -- "$1"
}

stamp escaped          # "{{n}" with fields
set_stamp_text "{n}"
stamp field            # "{n}" with fields
open_options
xdotool key --clearmodifiers alt+t
close_options
stamp literal          # "{n}" without fields
close_and_wait

# What the dialog wrote: [Options] after the window's keys, only the changed
# choices; the file of choices has the stored choices and the same options.
options_lines() { tr -d '\r' <"$1" | sed -n '/^\[Options\]$/,$p'; }
expected_options=$'[Options]\nKeepInformation=True\nDropLocation=True\nKeepModificationTime=True\nCorner=TopRight'
[ "$(options_lines "$ini")" = "$expected_options" ] ||
  fail "Vellumark.ini ends in \"$(options_lines "$ini")\", not the options set"
[ "$(tr -d '\r' <"$ini" | sed -n '/^\[Options\]$/=')" = 29 ] ||
  fail "[Options] does not follow the 28 lines of [TForm1]"
[ "$(options_lines "$choices")" = "$expected_options"$'\nTextFields=True' ] ||
  fail "the file of choices holds \"$(options_lines "$choices")\""
tr -d '\r' <"$choices" | grep -qxF 'Edit1_Text={{n}' || fail "the file of choices lacks the stamp text"
tr -d '\r' <"$choices" | grep -q '^ShowCmd=' && fail "the file of choices holds the window state"

# What the engine made of them. Each failure is listed; all are checked.
engine_failures=()
expect() { "${@:2}" || engine_failures+=("$1"); }

out="$work/escaped.jpg"
convert "$out" "$work/out.icc" 2>/dev/null || true
expect "the colour profile is not the source's" cmp -s "$work/out.icc" "$work/m.icc"
exif() { identify -format "%[EXIF:$1]" "$out" 2>/dev/null; }
expect "EXIF Orientation is \"$(exif Orientation)\", not 1" test "$(exif Orientation)" = 1
expect "the camera's make is not kept" test "$(exif Make)" = "Vellum Optics"
expect "the EXIF thumbnail is kept" test -z "$(exif 'thumbnail:*')"
expect "the GPS position is kept" test -z "$(exif 'GPS*')"
expect "the modification time is not the source's" test "$(stat -c %Y "$out")" = "$source_time"
# The output of every run, not only this run's copy, stands upright.
expect "the stamped photo is not 320x240 upright" test "$(identify -format '%wx%h' "$camera/m_New.jpg")" = 320x240
# The share of red pixels (the box) in a quarter of the picture.
red_in() { convert "$out" -crop "$1" +repage -fx 'r>0.6&&g<0.35&&b<0.35' -format '%[fx:mean]' info:; }
expect "no text in the top right quarter" awk -v share="$(red_in 160x120+160+0)" 'BEGIN { exit !(share > 0.01) }'
expect "text in the bottom left quarter" awk -v share="$(red_in 160x120+0+120)" 'BEGIN { exit !(share == 0) }'
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
expect "\"{{n}\" with fields is not drawn as \"{n}\" without" same_pixels "$work/escaped.jpg" "$work/literal.jpg"
expect "\"{n}\" with fields is drawn as typed" eval '! same_pixels "$work/field.jpg" "$work/literal.jpg"'
if [ ${#engine_failures[@]} -gt 0 ]; then
  fail "the stamped camera photo: $(printf '%s; ' "${engine_failures[@]}")"
fi

echo "passed: typed the folder, stamped two photos, answered the overwrite question, closed; the restart remembered" \
  "the folder and Overwrite; the Options dialog's choices were kept, saved as a file and stamped into the photo"
