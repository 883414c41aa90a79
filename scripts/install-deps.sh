#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Vellumark need.
# Only missing packages are installed; nothing happens when all are present.
#
# usage: install-deps.sh [photos | --bench]
#   photos: also real photographs (a wallpaper collection, about 90 MB) for
#   the screenshots
#   --bench: also the photographs and the tools that the side-by-side
#   comparison of make bench measures the engine against
set -euo pipefail

packages=(
  # toolchain
  g++ make cmake pkg-config ninja-build
  # engine
  libjpeg62-turbo-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev libfribidi-dev libicu-dev libexpat1-dev
  libpng-dev librsvg2-dev
  # photos of other formats than JPEG
  zlib1g-dev libtiff-dev libwebp-dev libheif-dev
  fonts-dejavu-core fontconfig
  # window
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-liberation2
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick libjpeg-turbo-progs
  # an independent reader of the information written into outputs
  libimage-exiftool-perl
  # the command line program's recipes for many photos and machines
  parallel rsync
  # the icon's sizes, rendered from its SVG
  librsvg2-bin
  # the Debian package and the checks of what it installs
  desktop-file-utils appstream lintian dpkg-dev fakeroot man-db bash-completion
  # sanitizers and fuzzing
  clang libclang-rt-14-dev
  # the layout and naming checks
  clang-format clang-tidy
)
if [ "${1:-}" = photos ]; then
  packages+=(plasma-workspace-wallpapers)
fi

if [ "${1:-}" = "--bench" ]; then
  packages+=(
    # the tools bench/compare measures the engine against, and the timer
    libjpeg-turbo-progs imagemagick graphicsmagick libvips-tools time parallel
    # the photographs its pictures are made from, the page's plots, the scripts
    plasma-workspace-wallpapers gnuplot-nox python3
  )
fi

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

# Another package manager (an upgrade, a second install) may hold apt's locks
# for a while: wait for it rather than fail at once.
lock_wait=600
apt_get=(apt-get -o "DPkg::Lock::Timeout=$lock_wait")
lists_lock='/var/lib/apt/lists/lock'
install_locks='/var/lib/dpkg/lock(-frontend)?|/var/cache/apt/archives/lock'

# True while some process holds one of the locks the pattern names.
locked() {
  local held
  held=$($sudo lslocks --noheadings --output PATH 2>/dev/null) || return 1
  grep -qxE "$1" <<<"$held"
}

say_if_waiting() {
  if locked "$1"; then
    echo "Waiting for another package manager to finish (at most $((lock_wait / 60)) minutes)..."
  fi
}

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
say_if_waiting "$lists_lock"
# apt-get update does not apply the lock timeout to its package lists, so an
# update refused while another one holds them is tried again until the limit.
deadline=$((SECONDS + lock_wait))
until output=$($sudo "${apt_get[@]}" update -qq 2>&1); do
  if ! locked "$lists_lock" || [ "$SECONDS" -ge "$deadline" ]; then
    echo "$output" >&2
    exit 1
  fi
  sleep 5
done
[ -z "$output" ] || echo "$output"
say_if_waiting "$install_locks"
$sudo "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
