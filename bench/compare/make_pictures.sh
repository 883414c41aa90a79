#!/usr/bin/env bash
# Makes the comparison's pictures from the photographs of Debian's
# plasma-workspace-wallpapers (2560 x 1600 each), all encoded by cjpeg at
# quality 90 with 4:2:0 chroma, as a camera or a photo editor would write them:
#
#   pictures/2mp.jpg   1728 x 1152, one photo cut to 3:2 and scaled down
#   pictures/2mp-gray.jpg  the same photo in black and white, one component
#   pictures/12mp.jpg  4248 x 2832, four photos tiled 2 x 2
#   pictures/24mp.jpg  6000 x 4000, the same four photos tiled 2 x 2
#   batch/pNNN.jpg     BATCH_FILES pictures of 1728 x 1152, every photo in turn
#
# Usage: make_pictures.sh WORKDIR [BATCH_FILES]. Pictures already made by the
# same recipe are kept, so a second run starts measuring at once.
set -euo pipefail
# The wallpapers carry an EXIF resolution unit that libvips warns about.
export VIPS_WARNING=1

work=$1
batch_files=${2:-200}
wallpapers=/usr/share/wallpapers
# The photographs among the wallpapers (the others are drawings).
photos=(EveningGlow Path OneStandsOut FallenLeaf ColorfulCups BytheWater Kite Grey ColdRipple DarkestHour summer_1am)
tiles=(EveningGlow Path OneStandsOut FallenLeaf)
recipe="v2 ${photos[*]} / ${tiles[*]} / $batch_files"

if [ -f "$work/pictures.recipe" ] && [ "$(cat "$work/pictures.recipe")" = "$recipe" ]; then
  exit 0
fi
rm -rf "$work/pictures" "$work/batch" "$work/scratch" "$work/pictures.recipe"
mkdir -p "$work/pictures" "$work/batch" "$work/scratch"
scratch=$work/scratch

photo() { echo "$wallpapers/$1/contents/images/2560x1600.jpg"; }
for name in "${photos[@]}"; do
  [ -f "$(photo "$name")" ] || { echo "missing photograph $(photo "$name")" >&2; exit 1; }
done

# cut to WIDTH x HEIGHT from the centre of a photo, into a lossless scratch file
cut() { vips thumbnail "$(photo "$1")" "$2" "$3" --height "$4" --crop centre --size both; }
# quality 90, 4:2:0, from a lossless scratch file
encode() { vips copy "$1" "$scratch/encode.ppm" && cjpeg -quality 90 -sample 2x2 "$scratch/encode.ppm" >"$2"; }

tiled() { # tiled WIDTH HEIGHT OUTPUT: the four tile photos, 2 x 2
  local parts=()
  for name in "${tiles[@]}"; do
    cut "$name" "$scratch/$name.v" $(($1 / 2)) $(($2 / 2))
    parts+=("$scratch/$name.v")
  done
  vips arrayjoin "${parts[*]}" "$scratch/tiled.v" --across 2
  encode "$scratch/tiled.v" "$3"
}

cut "${photos[0]}" "$scratch/2mp.v" 1728 1152
encode "$scratch/2mp.v" "$work/pictures/2mp.jpg"
vips colourspace "$scratch/2mp.v" "$scratch/2mp-gray.v" b-w
vips copy "$scratch/2mp-gray.v" "$scratch/encode.pgm" && cjpeg -quality 90 -grayscale "$scratch/encode.pgm" \
  >"$work/pictures/2mp-gray.jpg"
tiled 4248 2832 "$work/pictures/12mp.jpg"
tiled 6000 4000 "$work/pictures/24mp.jpg"

for i in "${!photos[@]}"; do
  cut "${photos[$i]}" "$scratch/small.v" 1728 1152
  encode "$scratch/small.v" "$scratch/small$i.jpg"
done
for ((i = 0; i < batch_files; i++)); do
  cp "$scratch/small$((i % ${#photos[@]})).jpg" "$(printf '%s/batch/p%03d.jpg' "$work" "$i")"
done

rm -rf "$scratch"
echo "$recipe" >"$work/pictures.recipe"
