#!/usr/bin/env bash
# Prepares the two embedded pictures and the program icon from the source photographs.
# Usage: resources/prepare-pictures.sh [SOURCE_DIR]   (default /work/shared/pictures)
# Needs ImageMagick (convert). Writes scene.jpg, overlay.jpg and tavrelle.ico next to this script.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="${1:-/work/shared/pictures}"
scene_source="$source_dir/scene-source-summer_1am-2560x1600.jpg"
overlay_source="$source_dir/overlay-source-seeding-5312x2988.jpg"

for f in "$scene_source" "$overlay_source"; do
  [ -r "$f" ] || { echo "prepare-pictures.sh: cannot read $f" >&2; exit 2; }
done

# Scene picture, 745 x 550, baseline: the lake scaled to 880 x 550 and cropped at its centre, which
# puts the horizon near canvas row 333 once the player has cut its 15/10/5/5 pixel border.
convert "$scene_source" -strip -colorspace sRGB -resize 880x550! \
  -gravity center -crop 745x550+0+0 +repage \
  -sampling-factor 2x2,1x1,1x1 -interlace none -quality 85 "$here/scene.jpg"

# Overlay picture, 720 x 540, progressive: the seed head cropped to 4:3 at its centre and scaled.
convert "$overlay_source" -strip -colorspace sRGB -gravity center -crop 4:3 +repage \
  -resize 720x540! -sampling-factor 2x2,1x1,1x1 -interlace JPEG -quality 85 "$here/overlay.jpg"

# Program icon, 16, 32 and 48 pixels, from the middle of the scene picture.
convert "$here/scene.jpg" -gravity center -crop 550x550+0+0 +repage \
  -define icon:auto-resize=48,32,16 "$here/tavrelle.ico"

identify "$here/scene.jpg" "$here/overlay.jpg" "$here/tavrelle.ico"
