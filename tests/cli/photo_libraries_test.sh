#!/usr/bin/env bash
# vellumark-cli where libtiff, libwebp's demuxer or libheif cannot be used:
# each photo of that format fails with a message naming the library, and a
# JPEG beside them is stamped as ever. Stand-ins found first on
# LD_LIBRARY_PATH: an empty file, and a library that lacks the functions.
#
# usage: photo_libraries_test.sh <path to vellumark-cli>
set -uo pipefail

cli=$(readlink -f "$1")
zlib=$(ldd "$cli" | awk '/libz\.so\.1 / { print $3 }')
[ -n "$zlib" ] || { echo "skipped: the command links no zlib to stand in"; exit 77; }
command -v convert >/dev/null || { echo "skipped: no convert"; exit 77; }
work=$(mktemp -d /tmp/vm-photo-libraries.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$work/fake" "$work/photos"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

: >"$work/fake/libtiff.so.6"
: >"$work/fake/libwebpdemux.so.2"
cp "$zlib" "$work/fake/libheif.so.1"
cd "$work/photos" || exit 1
# Only their first bytes: the library is needed before the rest is read.
printf 'II*\0\10\0\0\0' >a.tif
printf 'RIFF\32\0\0\0WEBPVP8 \16\0\0\0' >b.webp
printf '\0\0\0\30ftypheic\0\0\0\0mif1heic' >c.heic
convert -size 64x48 xc:gray d.jpg

LD_LIBRARY_PATH="$work/fake" "$cli" --all-photos --text Vellumark a.tif b.webp c.heic d.jpg >"$work/out" 2>"$work/err"
status=$?
[ "$status" -ne 0 ] || fail "exit status 0 with three photos unread"
for line in \
  "a.tif: TIFF error: the library libtiff.so.6 could not be loaded" \
  "b.webp: WebP error: the library libwebpdemux.so.2 could not be loaded" \
  "c.heic: HEIF error: the library libheif.so.1 lacks heif_context_alloc"; do
  grep -qF "$line" "$work/err" || fail "no '$line' in: $(cat "$work/err")"
done
[ -f d_New.jpg ] || fail "the JPEG beside them was not stamped"
for name in a b c; do
  [ ! -e "${name}_New.jpg" ] || fail "${name}_New.jpg written from an unread photo"
done

[ "$failures" -eq 0 ] || exit 1
echo "photo libraries: all passed"
