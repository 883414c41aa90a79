#!/usr/bin/env bash
# End to end on a 192-dpi desktop of 1280 x 1024 pixels, where one layout
# pixel is two of the screen: the real program on a private X server previews
# a photo of one-pixel stripes at full size one photo pixel per screen pixel
# (not doubled), "Keep proportions" from the preview's right-click menu fits
# the whole photo with bars above and below and ticks "Stretch Image", both
# remembered at the close, and the Options dialog that Ctrl+comma opens fits
# the screen.
#
# usage: high_dpi_e2e.sh <path to the Vellumark program>
set -euo pipefail

program=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11_session.sh"
source "$here/e2e_steps.sh"

skip_without Xvfb xdotool convert import
make_work e2e-dpi
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

photos="$work/photos"
mkdir -p "$photos" "$work/config"
# Black and white columns one pixel wide, kept sharp by the encoder.
convert -size 640x480 xc: -fx 'i%2' -sampling-factor 1x1 -quality 100 "$photos/stripes.jpg"

start_xvfb "$work" 1280x1024x24 || fail "no X server"
cd "$work"
XDG_CONFIG_HOME="$work/config" QT_FONT_DPI=192 "$program" "$photos/stripes.jpg" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear"
# The preview's top-left corner in screen pixels: the top strip (41), the
# panel's bevel and the scroll area's frame, each layout pixel two.
preview_left=4
preview_top=86

# row_changes <shot> <x> <y> <width>: how often the brightness flips along
# the row from one screen pixel to the next.
row_changes() {
  convert "$1" -crop "${4}x1+$2+$3" +repage -colorspace gray -threshold 50% -depth 8 txt:- |
    awk -F'[()]' 'NR > 1 { v = ($2 + 0 > 127); if (NR > 2 && v != last) n++; last = v } END { print n + 0 }'
}

shot="$work/shot.png"
sleep 0.5 # let the preview paint
import -window "$window" "$shot"
# 1:1, 400 pixels across flip about 399 times; doubled, about 199.
changes=$(row_changes "$shot" $((preview_left + 40)) $((preview_top + 100)) 400)
[ "$changes" -ge 380 ] || fail "the full-size preview is not one photo pixel per screen pixel: $changes flips in 400"

# Keep proportions, the second entry of the preview's menu.
xdotool mousemove --window "$window" 300 300 click 3
sleep 0.5
xdotool key --clearmodifiers Down Down Return
sleep 0.5
import -window "$window" "$shot"
# The 4:3 photo across the pane leaves a bar above it, all one colour, and
# the photo (scaled, so no longer one-pixel stripes) below it.
[ "$(row_changes "$shot" $((preview_left + 40)) $((preview_top + 4)) 400)" = 0 ] ||
  fail "no bar above the photo kept in its proportions"
[ "$(row_changes "$shot" $((preview_left + 40)) $((preview_top + 300)) 400)" -gt 0 ] ||
  fail "no photo in the middle of the preview"

# The Options dialog fits the screen.
xdotool key --clearmodifiers ctrl+comma
dialog=$(wait_for_window 10 Options) || fail "Ctrl+comma did not open the Options dialog"
read -r width height < <(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
[ "$width" -le 1280 ] && [ "$height" -le 1024 ] || fail "the Options dialog is $width x $height on a 1280 x 1024 screen"
xdotool key --clearmodifiers Escape
poll 10 no_window Options || fail "Escape did not close the Options dialog"

xdotool mousemove --window "$window" $((625 * 2)) $((20 * 2)) click 1
poll 20 not_running "$app_pid" || fail "Close did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
ini="$work/config/Vellumark.ini"
tr -d '\r' <"$ini" | grep -qxF "CheckBox1_Checked=True" || fail "Keep proportions did not tick Stretch Image"
tr -d '\r' <"$ini" | grep -qxF "KeepProportions=True" || fail "Keep proportions was not remembered"

echo "passed at 192 dpi: the preview at full size one photo pixel per screen pixel, Keep proportions, the Options dialog"
