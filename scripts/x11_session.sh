# Shared by the screenshot script, the window benchmark and the end-to-end
# and package tests: a private X server, the program started on it, and
# waiting without fixed sleeps. Source it; it defines functions only.

# poll <seconds> <command...>: runs the command every 50 ms until it succeeds.
poll() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
  shift
  until "$@"; do
    if [ "$(date +%s%N)" -ge "$deadline" ]; then
      return 1
    fi
    sleep 0.05
  done
}

# skip_without <tool...>: ends the test as skipped (exit code 77) when one
# of the tools is not installed.
skip_without() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed (make deps installs it)"
      exit 77
    fi
  done
}

# open_session <name>: a fresh work folder in $work, which goes at exit
# together with the program ($app_pid) and the X server. Sets work, app_pid
# and XVFB_PID.
open_session() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  app_pid=""
  XVFB_PID=""
  trap close_session EXIT
}

close_session() {
  stop_process "$app_pid"
  stop_process "$XVFB_PID"
  rm -rf "$work"
}

# start_xvfb <work dir> [<screen, as 1280x1024x24>]: starts Xvfb on a free
# display and exports DISPLAY. Sets XVFB_PID.
start_xvfb() {
  local fd_file="$1/display"
  : >"$fd_file"
  Xvfb -displayfd 3 -screen 0 "${2:-1280x1024x24}" -nolisten tcp -noreset 3>"$fd_file" 2>"$1/xvfb.log" &
  XVFB_PID=$!
  if ! poll 20 test -s "$fd_file"; then
    echo "Xvfb did not start:" >&2
    cat "$1/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fd_file")"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

# window_named <exact title>: prints the id of a visible window with that
# title; fails when there is none.
window_named() {
  local ids
  ids=$(xdotool search --onlyvisible --name "^$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$" 2>/dev/null) || return 1
  [ -n "$ids" ] || return 1
  printf '%s\n' "$ids" | head -n1
}

has_window() { window_named "$1" >/dev/null; }
no_window() { ! window_named "$1" >/dev/null; }

# wait_for_window <seconds> <exact title>: prints the window's id.
wait_for_window() {
  poll "$1" has_window "$2" || { echo "no window titled \"$2\" within $1 s" >&2; return 1; }
  window_named "$2"
}

# stop_process <pid>: ends the process if it still runs.
stop_process() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  poll 5 not_running "$pid" || kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

not_running() { ! kill -0 "$1" 2>/dev/null; }
