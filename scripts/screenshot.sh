#!/usr/bin/env bash
# Renders the main window on a private X server to docs/screenshot.png: a
# folder of sample photos is remembered in a fresh settings file, the first
# photo is previewed and stamped with the default choices.
#
# usage: screenshot.sh <build dir>
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-build}" && pwd)
program="$build_dir/ui/vellumark"
source "$root/tests/e2e/x11_session.sh"

for tool in Xvfb xdotool convert import; do
  command -v "$tool" >/dev/null || { echo "screenshot needs $tool (make deps installs it)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }

work=$(mktemp -d /tmp/vm-shot.XXXXXX)
app_pid=""
XVFB_PID=""
cleanup() {
  stop_process "$app_pid"
  stop_process "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT

photos="$work/Photos"
mkdir -p "$photos" "$work/config"
convert -size 448x336 gradient:'#7EC8F0'-'#F6E7C1' \
  -fill '#FFD34D' -draw 'circle 350,80 380,80' \
  -fill '#3C8F5A' -draw 'ellipse 120,370 300,140 0,360' \
  -fill '#2E7048' -draw 'ellipse 380,390 260,150 0,360' "$photos/Hills.jpg"
convert -size 480x640 gradient:'#1D2B53'-'#E27D60' \
  -fill '#F4F1DE' -draw 'circle 240,200 290,200' "$photos/Moonrise.jpg"
convert -size 800x533 gradient:'#C9E4F6'-'#2A6F97' "$photos/Sea.jpg"
printf '[TForm1]\r\nDirectoryEdit1_Text=%s\r\n' "$photos" >"$work/config/Vellumark.ini"

start_xvfb "$work"
cd "$work"
XDG_CONFIG_HOME="$work/config" "$program" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "Vellumark 1.2 31.10.2001") || { cat "$work/program.log" >&2; exit 1; }

# Preview the first photo (the size label shows its size), then stamp it.
xdotool mousemove --window "$window" 540 107 click 1
xdotool mousemove --window "$window" 532 20 click 1
written() { [ -s "$photos/Hills_New.jpg" ] && has_window Hills.jpg; }
poll 30 written || { echo "the photo was not stamped" >&2; exit 1; }
xdotool mousemove --window "$window" 300 200
sleep 0.3 # let the preview and the re-listed folder paint

mkdir -p "$root/docs"
import -window "$window" "$root/docs/screenshot.png"
echo "wrote docs/screenshot.png"
