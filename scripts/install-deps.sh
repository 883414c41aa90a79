#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Vellumark need.
# Only missing packages are installed; nothing happens when all are present.
set -euo pipefail

packages=(
  # toolchain
  g++ make cmake pkg-config ninja-build
  # engine
  libjpeg62-turbo-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev libfribidi-dev
  fonts-dejavu-core fontconfig
  # window
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-liberation2
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick libjpeg-turbo-progs plasma-workspace-wallpapers
  # sanitizers and fuzzing
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Vellumark needs these Debian packages, but this system has no apt-get:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install their equivalents with your system's package manager, then run make again." >&2
  exit 1
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
  else
    echo "Installing ${missing[*]} needs root, and sudo is not available." >&2
    exit 1
  fi
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
