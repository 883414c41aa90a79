#!/usr/bin/env bash
# Starts the program built in the given folder; with --check-display only
# checks that there is a display to open its window on.
#
# usage: run.sh <build dir> | run.sh --check-display
set -euo pipefail
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Vellumark needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a make run" >&2
  exit 1
fi
[ "${1:-}" = --check-display ] && exit 0
exec "${1:-build}/ui/vellumark"
