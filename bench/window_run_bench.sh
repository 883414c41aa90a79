#!/usr/bin/env bash
# The real window stamping "All files" over 200 photographs, as a user sees
# it: the whole process from its start to its exit, on a private X server.
# Two builds of the program run in turn, A B A B, each on a fresh copy of the
# folder and a fresh settings file; the report gives each one's median
# seconds and the median of the paired ratios A / B. Used to see what a
# change to the window costs a long run (B: the build before the change).
#
# usage: window_run_bench.sh <program A> <program B> [pairs, default 5]
set -euo pipefail

program_a=$(readlink -f "$1")
program_b=$(readlink -f "$2")
pairs=${3:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/x11_session.sh"

for tool in Xvfb xdotool convert; do
  command -v "$tool" >/dev/null || { echo "needs $tool (make deps installs it)" >&2; exit 1; }
done
photographs=(/usr/share/wallpapers/*/contents/images/*.jpg)
source_photo=${photographs[0]}
[ -f "$source_photo" ] || { echo "needs a photograph in /usr/share/wallpapers (plasma-workspace-wallpapers)" >&2; exit 1; }

work=$(mktemp -d /tmp/vm-window-bench.XXXXXX)
app_pid=""
XVFB_PID=""
trap 'stop_process "$app_pid"; stop_process "$XVFB_PID"; rm -rf "$work"' EXIT

count=200
convert "$source_photo" -resize 1280x800 -quality 90 "$work/photo.jpg"
last=$(printf 'p%03d.jpg' "$count")

start_button=(532 20) # Button5 "Start"
close_button=(625 20) # Button1 "Close"
text_tab=(560 55)     # TabSheet2 "Text Option"
all_files=(506 402)   # RadioButton4 "All files" on that page

# one_run <program>: prints the run's wall seconds.
one_run() {
  local program=$1 start end window i
  rm -rf "$work/photos" "$work/config"
  mkdir -p "$work/photos" "$work/config"
  for (( i = 1; i <= count; i++ )); do
    cp "$work/photo.jpg" "$work/photos/$(printf 'p%03d.jpg' "$i")"
  done
  printf '[TForm1]\r\nDirectoryEdit1_Text=%s\r\n' "$work/photos" >"$work/config/Vellumark.ini"
  sync
  start=$(date +%s%N)
  XDG_CONFIG_HOME="$work/config" "$program" >/dev/null 2>&1 &
  app_pid=$!
  window=$(wait_for_window 30 "Vellumark 1.2 31.10.2001")
  xdotool mousemove --window "$window" "${text_tab[@]}" click 1
  xdotool mousemove --window "$window" "${all_files[@]}" click 1
  xdotool mousemove --window "$window" "${start_button[@]}" click 1
  # The caption names the last photo once it is being stamped; a close
  # request then ends the program after it.
  poll 600 has_window "$last"
  xdotool mousemove --window "$window" "${close_button[@]}" click 1
  wait "$app_pid"
  app_pid=""
  end=$(date +%s%N)
  [ "$(ls "$work/photos" | grep -c '_New\.jpg$')" -eq "$count" ] || { echo "a run did not write $count outputs" >&2; exit 1; }
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_xvfb "$work" >/dev/null
one_run "$program_a" >/dev/null # warm-up: page cache, fonts
one_run "$program_b" >/dev/null
: >"$work/a" >"$work/b" >"$work/ratio"
for (( p = 0; p < pairs; p++ )); do
  a=$(one_run "$program_a")
  b=$(one_run "$program_b")
  echo "$a" >>"$work/a"
  echo "$b" >>"$work/b"
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }' >>"$work/ratio"
done
printf 'A %s s (median of %d)\nB %s s\nA/B %s (median of the paired ratios; min %s, max %s)\n' \
  "$(median <"$work/a")" "$pairs" "$(median <"$work/b")" "$(median <"$work/ratio")" \
  "$(sort -n "$work/ratio" | head -n1)" "$(sort -n "$work/ratio" | tail -n1)"
