#!/usr/bin/env bash
# Renders the main window at work on a private X server, at 96 and at 192
# dots per inch, to docs/screenshot-96dpi.png and docs/screenshot-192dpi.png:
# a holiday folder of real photographs (Debian's wallpaper collection,
# plasma-workspace-wallpapers) in the home folder of a made-up user, opened
# on one photo from the command line and stamped with a copyright line. Then
# the Options dialog with a few choices made, to docs/options-dialog.png
# and its "Files" page to docs/options-files.png,
# and the window with a logo and a repeated proof mark added beside the list
# of stamps, to docs/stamps.png.
#
# The home folder is mounted at /home/alex in a private mount namespace, so
# that the folder box shows a user's path and nothing of this machine.
#
# usage: screenshot.sh <build dir>
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-build}" && pwd)
program="$build_dir/ui/vellumark"
wallpapers=/usr/share/wallpapers

if [ "${VM_SHOT_INSIDE:-}" != 1 ]; then
  for tool in Xvfb xdotool import convert compare unshare; do
    command -v "$tool" >/dev/null || { echo "screenshot needs $tool (make deps installs it)" >&2; exit 1; }
  done
  [ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }
  [ -d "$wallpapers/EveningGlow" ] ||
    { echo "screenshot needs the photos of plasma-workspace-wallpapers (scripts/install-deps.sh photos)" >&2; exit 1; }
  # Root may make the namespace itself; anyone else maps to root in a user namespace.
  map=()
  [ "$(id -u)" -eq 0 ] || map=(--map-root-user)
  exec unshare "${map[@]}" --mount --propagation private env VM_SHOT_INSIDE=1 bash "$0" "$@"
fi

source "$root/scripts/x11_session.sh"
open_session vm-shot

# The photos, named as a user names them after a holiday.
home="$work/home"
photos="$home/alex/Pictures/Holiday"
mkdir -p "$photos" "$home/alex/.config"
for pair in "EveningGlow:Boats at the lake" "BytheWater:Jetty" "ColdRipple:Pier in the fog" \
            "summer_1am:Lake at midnight" "Path:Forest path" "FallenLeaf:Maple leaf" "Kite:Kite"; do
  cp "$wallpapers/${pair%%:*}/contents/images/2560x1600.jpg" "$photos/${pair#*:}.jpg"
done
# Taken on the holiday, as the fields of the list of stamps show.
touch -d "2024-07-14 18:42:07" "$photos"/*.jpg
mount --bind "$home" /home
export HOME=/home/alex
unset XDG_CONFIG_HOME
photos="$HOME/Pictures/Holiday"

# A typical stamp: white, bottom left, the whole photo in its proportions.
# Its size is a share of the photo (4 % of the shorter side, a cell of under
# 5 %), not points, so that it looks alike at both densities and stays clear
# of the bottom edge, 8 % below the text's top. Options of the dialog follow
# under [Options], the last section.
settings() {
  printf '[TForm1]\r\n'
  printf '%s\r\n' "Edit1_Text=© Alex Morgan, summer 2024" "Edit3_Text=4" "FontComboBox1_FontName=DejaVu Sans" \
    "ColorComboBox1_ColorValue=16777215" "CheckBox6_Checked=False" "RxSpinEdit1_Value=3" "RxSpinEdit2_Value=8" \
    "CheckBox1_Checked=True" "CheckBox2_Checked=True"
  printf '%s\r\n' "[Options]" "RelativeSize=True" "KeepProportions=True"
}

# cut_off <original> <stamped>: true when the stamp changed a pixel of the
# photo's outermost rows or columns, where the picture ends and a longer text
# is cut.
cut_off() {
  local edge
  for edge in 2560x1+0+0 2560x1+0+1599 1x1600+0+0 1x1600+2559+0; do
    convert "$1" -crop "$edge" +repage "$work/edge-before.png"
    convert "$2" -crop "$edge" +repage "$work/edge-after.png"
    [ "$(compare -metric AE -fuzz 25% "$work/edge-before.png" "$work/edge-after.png" null: 2>&1)" = 0 ] || return 0
  done
  return 1
}

# shoot <dots per inch> <output>
shoot() {
  local dpi=$1 output=$2
  rm -f "$photos"/*_New.jpg
  settings >"$HOME/.config/Vellumark.ini"
  start_xvfb "$work" 2048x1536x24
  cd "$HOME"
  QT_FONT_DPI=$dpi "$program" "Pictures/Holiday/Boats at the lake.jpg" >"$work/program.log" 2>&1 &
  app_pid=$!
  local window
  window=$(wait_for_window 30 "Vellumark 1.2 31.10.2001") || { cat "$work/program.log" >&2; exit 1; }
  local scale=$((dpi / 96))
  # "Start", at its designed place, stamps the photo the command line
  # focused and selected.
  xdotool mousemove --window "$window" $((532 * scale)) $((20 * scale)) click 1
  written() { [ -s "$photos/Boats at the lake_New.jpg" ] && has_window "Boats at the lake.jpg"; }
  poll 30 written || { echo "the photo was not stamped" >&2; cat "$work/program.log" >&2; exit 1; }
  # The stamp stays on the photo: nothing of it may be cut at this density.
  cut_off "$photos/Boats at the lake.jpg" "$photos/Boats at the lake_New.jpg" &&
    { echo "the stamp runs off the photo at $dpi dpi" >&2; exit 1; }
  # Wide enough for the preview to show the 16:10 photos without wide bars.
  xdotool windowsize "$window" $((850 * scale)) $((453 * scale))
  xdotool mousemove --window "$window" $((300 * scale)) $((200 * scale))
  sleep 0.5 # let the preview and the re-listed folder paint
  # No time stamps or other text chunks in the file.
  import -window "$window" -strip "$output"
  stop_process "$app_pid"
  app_pid=""
  stop_process "$XVFB_PID"
  XVFB_PID=""
  echo "wrote ${output#"$root"/}"
}

# shoot_options <output> <files output>: the dialog as Ctrl+comma opens it
# over the window, then its "Files" page.
shoot_options() {
  local output=$1 files_output=$2
  {
    settings
    printf '%s\r\n' "KeepInformation=True" "DropLocation=True" "KeepModificationTime=True" \
      "Corner=BottomRight" "Effect=Shadow" "EffectWidth=3" "IncludeSubfolders=True" \
      "SaveInto=stamped" "NamePattern={date} {name}" "WhenFileExists=AddNumber" "Resize=LongEdge"
  } >"$HOME/.config/Vellumark.ini"
  start_xvfb "$work" 1280x1024x24
  cd "$HOME"
  "$program" "Pictures/Holiday/Boats at the lake.jpg" >"$work/program.log" 2>&1 &
  app_pid=$!
  local window dialog
  window=$(wait_for_window 30 "Vellumark 1.2 31.10.2001") || { cat "$work/program.log" >&2; exit 1; }
  xdotool mousemove --window "$window" 300 200 click 1
  xdotool key --clearmodifiers ctrl+comma
  dialog=$(wait_for_window 10 Options) || { echo "Ctrl+comma opened no Options dialog" >&2; exit 1; }
  # The pointer away from the dialog, so that no tooltip shows.
  xdotool mousemove 1270 1010
  sleep 0.5
  import -window "$dialog" -strip "$output"
  xdotool key --window "$dialog" --clearmodifiers ctrl+Tab
  sleep 0.5
  import -window "$dialog" -strip "$files_output"
  stop_process "$app_pid"
  app_pid=""
  stop_process "$XVFB_PID"
  XVFB_PID=""
  echo "wrote ${output#"$root"/}"
  echo "wrote ${files_output#"$root"/}"
}

# shoot_stamps <output>: a logo and a turned, repeated "PROOF" added, the
# window's preview showing them beside the list of stamps.
shoot_stamps() {
  local output=$1
  local logo="$HOME/Pictures/logo.svg"
  printf '%s\n' "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='80'>" \
    "<rect x='2' y='2' width='236' height='76' rx='14' fill='#1b4f8a' fill-opacity='0.85'/>" \
    "<text x='120' y='54' font-family='DejaVu Sans' font-size='36' font-weight='bold' fill='white'" \
    " text-anchor='middle'>ALEX M.</text></svg>" >"$logo"
  {
    settings
    printf '%s\r\n' "StampCount=2" "Stamp1_Text=PROOF" "Stamp1_Size=9" "Stamp1_Opacity=35" "Stamp1_Rotation=30" \
      "Stamp1_Tiled=True" "Stamp1_Spacing=60" "Stamp1_FontName=DejaVu Sans" "Stamp2_Kind=Image" \
      "Stamp2_Image=$logo" "Stamp2_Place=TopRight" "Stamp2_SizeUnit=PercentOfWidth" "Stamp2_Size=18" \
      "Stamp2_OffsetX=2" "Stamp2_OffsetY=3"
  } >"$HOME/.config/Vellumark.ini"
  start_xvfb "$work" 1600x900x24
  cd "$HOME"
  "$program" "Pictures/Holiday/Boats at the lake.jpg" >"$work/program.log" 2>&1 &
  app_pid=$!
  local window dialog
  window=$(wait_for_window 30 "Vellumark 1.2 31.10.2001") || { cat "$work/program.log" >&2; exit 1; }
  xdotool windowsize "$window" 850 453
  xdotool windowmove "$window" 0 0
  xdotool mousemove --window "$window" 300 200 click 1
  xdotool key --clearmodifiers ctrl+comma
  wait_for_window 10 Options >/dev/null || { echo "Ctrl+comma opened no Options dialog" >&2; exit 1; }
  sleep 0.3
  xdotool key --clearmodifiers alt+g
  dialog=$(wait_for_window 10 Stamps) || { echo "the list of stamps did not open" >&2; exit 1; }
  xdotool key --clearmodifiers Down
  xdotool windowsize "$dialog" 740 453
  xdotool windowmove "$dialog" 860 0
  # The Options dialog off the screen, so that it hides nothing.
  xdotool windowmove "$(window_named Options)" 1700 0
  xdotool mousemove 1590 890
  sleep 0.8
  import -window root -crop 1600x460+0+0 +repage -strip "$output"
  stop_process "$app_pid"
  app_pid=""
  stop_process "$XVFB_PID"
  XVFB_PID=""
  echo "wrote ${output#"$root"/}"
}

mkdir -p "$root/docs"
shoot 96 "$root/docs/screenshot-96dpi.png"
shoot 192 "$root/docs/screenshot-192dpi.png"
shoot_options "$root/docs/options-dialog.png" "$root/docs/options-files.png"
shoot_stamps "$root/docs/stamps.png"
