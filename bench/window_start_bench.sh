#!/usr/bin/env bash
# The wait a user sees when opening one photo: `vellumark PHOTO` on a
# private X server, "Start" clicked as soon as the window shows. Each run
# gives the time from the program's start to its window on the screen, from
# the click to the stamped file, from the start to the stamped file, and the
# program's peak memory (its resident set, closed after the file). Two
# programs, when given, take turns run by run.
#
# usage: window_start_bench.sh PHOTO RUNS PROGRAM [PROGRAM ...]
# Prints one line per program: medians and the lowest and highest figure;
# SHOW_RUNS=1 prints every run's figures before them.
set -euo pipefail

photo=$(readlink -f "$1")
runs=$2
shift 2
programs=()
for p in "$@"; do programs+=("$(readlink -f "$p")"); done
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/x11_session.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (make deps installs it)" >&2; exit 1; }
done

open_session vm-window-start
title="Vellumark 1.2 31.10.2001"
start_button=(532 20) # Button5 "Start"
close_button=(625 20) # Button1 "Close"

now() { date +%s%N; }
# Polls every 2 ms: the figures are tens of milliseconds.
quick_poll() {
  local deadline=$(( $(now) + $1 * 1000000000 ))
  shift
  until "$@"; do
    [ "$(now)" -lt "$deadline" ] || return 1
    sleep 0.002
  done
}

# one_run <program> <index>: appends "map click_to_file start_to_file peak_kib".
one_run() {
  local program=$1 out=$2 start shown clicked written window
  rm -rf "$work/photos" "$work/config"
  mkdir -p "$work/photos" "$work/config"
  cp "$photo" "$work/photos/photo.jpg"
  sync
  start=$(now)
  XDG_CONFIG_HOME="$work/config" /usr/bin/time -f %M -o "$work/peak" "$program" "$work/photos/photo.jpg" \
    >/dev/null 2>&1 &
  app_pid=$!
  quick_poll 30 has_window "$title"
  shown=$(now)
  window=$(window_named "$title")
  xdotool mousemove --window "$window" "${start_button[@]}"
  # Taken before the click is sent: xdotool's own start counts as the user's.
  clicked=$(now)
  xdotool click --delay 1 1
  quick_poll 60 test -s "$work/photos/photo_New.jpg"
  written=$(now)
  xdotool mousemove --window "$window" "${close_button[@]}" click 1
  wait "$app_pid" || true
  app_pid=""
  echo "$(( (shown - start) / 1000000 )) $(( (written - clicked) / 1000000 )) $(( (written - start) / 1000000 )) $(cat "$work/peak")" >>"$out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column() { awk -v c="$1" '{ print $c }' "$2"; }
spread() { local s; s=$(column "$1" "$2" | sort -n); echo "$(head -n1 <<<"$s")–$(tail -n1 <<<"$s")"; }

start_xvfb "$work" >/dev/null
for i in "${!programs[@]}"; do
  one_run "${programs[$i]}" "$work/warm" # page cache, fonts
  : >"$work/figures$i"
done
for (( r = 0; r < runs; r++ )); do
  for i in "${!programs[@]}"; do one_run "${programs[$i]}" "$work/figures$i"; done
done
for i in "${!programs[@]}"; do
  f=$work/figures$i
  [ -z "${SHOW_RUNS:-}" ] || cat "$f" >&2
  printf '%s: window shown %s ms (%s), click to file %s ms (%s), start to file %s ms (%s), peak %s KiB (%s), %d runs\n' \
    "${programs[$i]}" "$(column 1 "$f" | median)" "$(spread 1 "$f")" "$(column 2 "$f" | median)" "$(spread 2 "$f")" \
    "$(column 3 "$f" | median)" "$(spread 3 "$f")" "$(column 4 "$f" | median)" "$(spread 4 "$f")" "$runs"
done
