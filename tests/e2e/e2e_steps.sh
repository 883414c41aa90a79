# Shared by the end-to-end tests (skipping without the tools is
# scripts/x11_session.sh's skip_without): a work folder
# removed at exit with the program and the X server stopped, failing with a
# picture of the screen, the places in the window and clicking them.
# Source it after scripts/x11_session.sh; it defines functions and the places only.

# make_work <name>: sets work to a fresh folder; at exit the program
# (app_pid) and the X server are stopped and the folder is removed.
make_work() {
  work=$(mktemp -d "/tmp/vm-$1.XXXXXX")
  failure_shot="/tmp/vellumark-$1-failure.png"
  app_pid=""
  XVFB_PID=""
  trap 'stop_process "$app_pid"; stop_process "$XVFB_PID"; rm -rf "$work"' EXIT
}

# fail <message>: reports, keeps a picture of the screen and the program's
# output, and ends the test.
fail() {
  echo "FAILED: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" "$failure_shot" &&
      echo "screen at the failure: $failure_shot" >&2
  fi
  [ -s "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2
  exit 1
}

# application_title <program>: the program file's name up to its first ".",
# all but its first character in lower case; it titles the error box.
application_title() {
  local name rest
  name=$(basename "$1")
  name=${name%%.*}
  rest=${name:1}
  printf '%s\n' "${name:0:1}${rest,,}"
}

# click_at <x> <y>: a left click at a place in the main window ($window).
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# Places in the window, from the designed layout (window coordinates).
folder_box=(560 84)     # DirectoryEdit1
first_item=(540 107)    # FileListBox1, first entry
start_button=(532 20)   # Button5 "Start"
close_button=(625 20)   # Button1 "Close"
file_tab=(504 55)       # TabSheet1 "FileList"
text_tab=(560 55)       # TabSheet2 "Text Option"
jpeg_tab=(633 55)       # TabSheet3 "JPEG Option"
quality_box=(523 133)   # Edit2 on "JPEG Option"
overwrite_box=(597 332) # CheckBox5 "Overwrite" on "Text Option"
all_files=(506 402)     # RadioButton4 "All files" on "Text Option"
main_title="Vellumark 1.2 31.10.2001"
