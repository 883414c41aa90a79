#!/usr/bin/env bash
# End to end: the real program on a private X server, its Options dialog's
# "Texts and logos…" list driven from the keyboard, adds a "PROOF" text
# repeated across the photo and turned, and a PNG logo with transparency;
# "Start" writes both into the stamped file, and the close keeps them in
# [Options].
#
# usage: stamps_e2e.sh <path to the Vellumark program>
set -euo pipefail

program=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11_session.sh"
source "$here/e2e_steps.sh"

skip_without Xvfb xdotool convert
make_work e2e-stamps
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

photos="$work/photos"
mkdir -p "$photos" "$work/config"
convert -size 640x480 xc:'rgb(100,100,100)' -quality 95 "$photos/m.jpg"
# An opaque red bar with a clear band above it.
logo="$work/logo.png"
convert -size 100x50 xc:none -fill red -draw 'rectangle 0,20 99,49' "$logo"

start_xvfb "$work" 1280x1024x24 || fail "no X server"
cd "$work"
XDG_CONFIG_HOME="$work/config" "$program" "$photos/m.jpg" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear"

click_at 200 200
xdotool key --clearmodifiers ctrl+comma
wait_for_window 10 Options >/dev/null || fail "Ctrl+comma did not open the Options dialog"
sleep 0.3
xdotool key --clearmodifiers alt+g
wait_for_window 10 Stamps >/dev/null || fail "Texts and logos… did not open the list of stamps"
sleep 0.3
# Add text (PROOF), repeated, turned by 30 degrees.
xdotool key --clearmodifiers --delay 150 alt+t alt+a alt+r ctrl+a
xdotool type --clearmodifiers --delay 0 -- "30"
xdotool key --clearmodifiers Tab
# Add image…: the file dialog takes the path typed into its name box.
xdotool key --clearmodifiers alt+i
wait_for_window 10 "Add image" >/dev/null || fail "Add image… did not ask for a file"
sleep 0.3
xdotool type --clearmodifiers --delay 0 -- "$logo"
xdotool key --clearmodifiers Return
poll 10 no_window "Add image" || fail "the file dialog stayed open"
sleep 0.3
xdotool key --clearmodifiers Escape
poll 10 no_window Stamps || fail "Escape did not close the list of stamps"
sleep 0.3
xdotool key --clearmodifiers Escape
poll 10 no_window Options || fail "Escape did not close the Options dialog"

click_at "${start_button[@]}"
written() { [ -s "$photos/m_New.jpg" ] && has_window m.jpg; }
poll 30 written || fail "Start did not write m_New.jpg"

# The colour of a pixel of the written photo, as "r g b".
pixel() {
  convert "$photos/m_New.jpg" -crop "1x1+$1+$2" +repage -depth 8 txt:- |
    sed -n 2p | sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/'
}
# The logo: bottom right, a fifth of the width (128 x 64) 2 % in from the edges.
read -r r g b < <(pixel 560 450)
[ "$r" -gt 200 ] && [ "$g" -lt 80 ] && [ "$b" -lt 80 ] || fail "no red logo at the bottom right: $r $g $b"
read -r r g b < <(pixel 560 415)
[ "$r" -lt 230 ] || [ "$g" -gt 80 ] || fail "the logo's clear band is not clear: $r $g $b"
# The proof mark: white letters in every quarter of the photo.
bright_in() {
  convert "$photos/m_New.jpg" -crop "$3x$4+$1+$2" +repage -colorspace gray -threshold 80% -format '%[fx:mean]' info:
}
for quarter in "0 0" "320 0" "0 240" "320 240"; do
  read -r x y <<<"$quarter"
  share=$(bright_in "$x" "$y" 300 150)
  awk -v s="$share" 'BEGIN { exit !(s > 0.01) }' || fail "no proof mark in the quarter at $x,$y ($share white)"
done

click_at "${close_button[@]}"
poll 20 not_running "$app_pid" || fail "Close did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
ini="$work/config/Vellumark.ini"
options=$(tr -d '\r' <"$ini" | sed -n '/^\[Options\]$/,$p')
grep -qxF "StampCount=2" <<<"$options" || fail "the two stamps were not remembered: $options"
grep -qxF "Stamp1_Tiled=True" <<<"$options" || fail "the repeat was not remembered"
grep -qxF "Stamp1_Rotation=30" <<<"$options" || fail "the turn was not remembered"
grep -qxF "Stamp2_Image=$logo" <<<"$options" || fail "the logo was not remembered"

echo "passed: a repeated, turned PROOF and a PNG logo added through the dialog, stamped and remembered"
