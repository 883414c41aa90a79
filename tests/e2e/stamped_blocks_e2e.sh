#!/usr/bin/env bash
# End to end: a camera's photo stored on its side (EXIF Orientation 6, with
# its colour profile) stamped by the real program with "Only the blocks under
# the stamp", once for each corner, the photo's information not kept. Each
# output must stay stored on its side with its Orientation, keep the colour
# profile, show the stamp in the chosen corner once a viewer turns it upright,
# and leave the opposite quarter of the picture exactly as the source's.
#
# usage: stamped_blocks_e2e.sh <path to the Vellumark program> <path to make_photo>
set -euo pipefail

program=$(readlink -f "$1")
make_photo=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11_session.sh"
source "$here/e2e_steps.sh"

skip_without Xvfb xdotool convert identify compare
make_work e2e-blocks
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

camera="$work/camera"
mkdir -p "$camera" "$work/config"
"$make_photo" "$camera/m.jpg" "$work/m.icc" || fail "make_photo did not make the camera's photo"
convert "$camera/m.jpg" -auto-orient "$work/source-upright.png"
start_xvfb "$work" || fail "no X server"
cd "$work"

# The quarter of the upright 320 x 240 picture at each corner, and the one opposite.
declare -A quarter=([BottomLeft]=160x120+0+120 [BottomRight]=160x120+160+120 [TopLeft]=160x120+0+0
  [TopRight]=160x120+160+0)
declare -A opposite=([BottomLeft]=TopRight [BottomRight]=TopLeft [TopLeft]=BottomRight [TopRight]=BottomLeft)

failures=()
expect() { "${@:2}" || failures+=("$1"); }
red_in() { convert "$1" -crop "$2" +repage -fx 'r>0.6&&g<0.35&&b<0.35' -format '%[fx:mean]' info:; }

for corner in BottomLeft BottomRight TopLeft TopRight; do
  # A red box behind the text, so that the stamp is found; Overwrite, so that
  # no question comes.
  printf '[TForm1]\r\nCheckBox5_Checked=True\r\nCheckBox6_Checked=True\r\nColorComboBox2_ColorValue=255\r\n[Options]\r\nCorner=%s\r\nReencode=StampedBlocks\r\n' \
    "$corner" >"$work/config/Vellumark.ini"
  rm -f "$camera/m_New.jpg"
  XDG_CONFIG_HOME="$work/config" "$program" "$camera/m.jpg" >>"$work/program.log" 2>&1 &
  app_pid=$!
  window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear ($corner)"
  click_at "${start_button[@]}"
  written() { [ -s "$camera/m_New.jpg" ] && has_window m.jpg; }
  poll 30 written || fail "Start did not write m_New.jpg ($corner)"
  click_at "${close_button[@]}"
  poll 20 not_running "$app_pid" || fail "Close did not end the program ($corner)"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with exit code $status ($corner)"

  out="$work/$corner.jpg"
  cp "$camera/m_New.jpg" "$out"
  expect "$corner: not stored on its side" test "$(identify -format '%wx%h' "$out")" = 240x320
  expect "$corner: EXIF Orientation is \"$(identify -format '%[EXIF:Orientation]' "$out")\", not 6" \
    test "$(identify -format '%[EXIF:Orientation]' "$out")" = 6
  convert "$out" "$work/out.icc" 2>/dev/null || true
  expect "$corner: the colour profile is not the source's" cmp -s "$work/out.icc" "$work/m.icc"
  convert "$out" -auto-orient "$work/upright.png"
  expect "$corner: no stamp in its quarter" \
    awk -v share="$(red_in "$work/upright.png" "${quarter[$corner]}")" 'BEGIN { exit !(share > 0.01) }'
  far=${quarter[${opposite[$corner]}]}
  convert "$work/upright.png" -crop "$far" +repage "$work/far-out.png"
  convert "$work/source-upright.png" -crop "$far" +repage "$work/far-source.png"
  expect "$corner: the opposite quarter is not the source's" \
    test "$(compare -metric AE "$work/far-out.png" "$work/far-source.png" null: 2>&1)" = 0
done

if [ ${#failures[@]} -gt 0 ]; then
  fail "$(printf '%s; ' "${failures[@]}")"
fi
echo "passed: a photo stored on its side, stamped by its blocks in every corner, stays stored so, with its" \
  "Orientation and colour profile, shows the stamp in the corner and keeps the rest of the picture"
