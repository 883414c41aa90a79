#!/usr/bin/env bash
# End to end: folders and a photo dragged from another program's window and
# dropped on the real window, through the X server's drag-and-drop protocol.
# With "Include subfolders" on, a dropped folder lists its tree and "All
# files" stamps each photo into its own subfolder; a dropped photo lists its
# folder.
#
# usage: drop_folder_e2e.sh <path to the Vellumark program> <path to the drag source>
set -euo pipefail

program=$(readlink -f "$1")
drag_source=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11_session.sh"
source "$here/e2e_steps.sh"

skip_without Xvfb xdotool convert
make_work e2e-drop
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

photos="$work/photos"
mkdir -p "$photos/Trip/Day 1" "$photos/.cache" "$work/other" "$work/config"
convert -size 160x120 gradient:navy-gold "$photos/a.jpg"
convert -size 160x120 gradient:darkgreen-khaki "$photos/Trip/b.jpg"
convert -size 160x120 gradient:maroon-pink "$photos/Trip/Day 1/c.jpg"
convert -size 160x120 gradient:gray-white "$photos/.cache/hidden.jpg"
convert -size 160x120 gradient:black-white "$work/other/o.jpg"
ln -s "$work/other" "$photos/Linked"
printf '[Options]\r\nIncludeSubfolders=True\r\n' >"$work/config/Vellumark.ini"

start_xvfb "$work" || fail "no X server"
cd "$work"
XDG_CONFIG_HOME="$work/config" "$program" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "$main_title") || fail "the main window did not appear"

# drag_onto_list <path>...: drags the paths from a window of their own onto
# the file list and lets go; prints "taken" or "refused".
drag_onto_list() {
  local source_pid source_window result
  "$drag_source" "$@" >"$work/drag.out" 2>"$work/drag.log" &
  source_pid=$!
  source_window=$(wait_for_window 20 "Drag source") || fail "the drag source did not appear"
  sleep 0.3
  xdotool mousemove --window "$source_window" 60 60 mousedown 1
  sleep 0.3
  # Moves in steps, so that the drag finds each window under the pointer.
  local step
  for step in 1 2 3 4; do
    xdotool mousemove --window "$window" $(( 540 + step * 5 )) $(( 150 + step * 10 ))
    sleep 0.15
  done
  xdotool mouseup 1
  poll 20 not_running "$source_pid" || fail "the drag did not end"
  wait "$source_pid" || true
  cat "$work/drag.out"
}

result=$(drag_onto_list "$photos")
[ "$result" = taken ] || fail "the window did not take the dropped folder (drag source: $result)"

# "All files" on the "Text Option" page, then Start: the tree below the
# dropped folder, each photo's output in its own subfolder.
click_at "${text_tab[@]}"
click_at "${all_files[@]}"
click_at "${start_button[@]}"
tree_written() {
  [ -s "$photos/a_New.jpg" ] && [ -s "$photos/Trip/b_New.jpg" ] && [ -s "$photos/Trip/Day 1/c_New.jpg" ] &&
    has_window "Trip/Day 1/c.jpg"
}
poll 30 tree_written || fail "Start did not stamp the dropped folder's tree into its subfolders: $(cd "$work" && find . -name "*.jpg" | sort | tr "\n" " ")"
[ ! -e "$photos/.cache/hidden_New.jpg" ] || fail "a hidden folder was stamped"
[ ! -e "$work/other/o_New.jpg" ] || fail "a link to a folder was followed"
[ ! -e "$photos/Trip_New.jpg" ] && [ ! -e "$photos/b_New.jpg" ] || fail "an output left its subfolder"


# A photo dropped lists its folder: "All files" then stamps that folder alone.
rm "$photos/a_New.jpg"
result=$(drag_onto_list "$work/other/o.jpg")
[ "$result" = taken ] || fail "the window did not take the dropped photo (drag source: $result)"
click_at "${start_button[@]}"
other_written() { [ -s "$work/other/o_New.jpg" ] && has_window o.jpg; }
poll 30 other_written || fail "Start did not stamp the dropped photo's folder"
[ ! -e "$photos/a_New.jpg" ] || fail "the earlier folder was stamped again"

click_at "${close_button[@]}"
poll 20 not_running "$app_pid" || fail "Close did not end the program"
echo "drop e2e passed"
