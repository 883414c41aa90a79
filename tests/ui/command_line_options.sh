#!/usr/bin/env bash
# The program's command line as a process: --help and --version print and
# end with 0, a wrong command line prints a message and ends with 2, before
# any window opens.
#
# usage: command_line_options.sh <path to the program>
set -uo pipefail

program=$1
export QT_QPA_PLATFORM=offscreen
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
expect 0 out "vellumark 1.2" --version
expect 2 err "vellumark: Unknown option 'bogus'." --bogus
expect 2 err "Try 'vellumark --help' for more information." -x "$work/a"
expect 2 err "vellumark: give one folder, or photos from one folder" "$work/a" "$work/b"

[ "$failures" -eq 0 ] || exit 1
echo "passed: help, version, an unknown option and two folders"
