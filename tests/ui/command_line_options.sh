#!/usr/bin/env bash
# The program's command line as a process, with no display at all, as over
# SSH or in a script: --help and --version print and end with 0, a wrong
# command line prints a message and ends with 2, and a command line that
# would open the window says that it needs a display and ends with 1, all
# before any window opens. `make run` says so too, before it builds.
#
# usage: command_line_options.sh <path to the program> <source folder>
set -uo pipefail

program=$1
source_dir=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
work=$(mktemp -d /tmp/vm-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
mkdir -p "$work/a" "$work/b" "$work/config"
failures=0

# expect <exit code> <stream> <text it holds> <arguments...>
expect() {
  local code=$1 stream=$2 text=$3
  shift 3
  timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne "$code" ] || ! grep -qF -- "$text" "$work/$stream"; then
    echo "FAILED: vellumark $* ended with $status (wanted $code), $stream:" >&2
    cat "$work/$stream" >&2
    failures=$((failures + 1))
  fi
  if [ -e "$work/config/Vellumark.ini" ]; then
    echo "FAILED: vellumark $* opened the window" >&2
    failures=$((failures + 1))
  fi
}

expect 0 out "Usage: $program [options] [FOLDER | PHOTO...]" --help
expect 0 out "--help-all" -h
expect 0 out "--platform <platformName[:options]>" --help-all
expect 0 out "vellumark 1.2" --version
expect 2 err "vellumark: Unknown option 'bogus'." --bogus
expect 2 err "Try 'vellumark --help' for more information." -x "$work/a"
expect 2 err "vellumark: give one folder, or photos from one folder" "$work/a" "$work/b"
expect 1 err "vellumark: the window needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." "$work/a"
expect 1 err "xvfb-run -a vellumark"

# make run, before it installs or builds anything.
make -C "$source_dir" --no-print-directory run BUILD_DIR="$work/build" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 0 ] || ! grep -qF "Vellumark needs a graphical desktop" "$work/err" || [ -e "$work/build" ]; then
  echo "FAILED: make run without a display ended with $status, built: $([ -e "$work/build" ] && echo yes || echo no)" >&2
  cat "$work/out" "$work/err" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "passed without a display: help, version, an unknown option, two folders, the window, make run"
