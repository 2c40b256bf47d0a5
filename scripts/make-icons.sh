#!/usr/bin/env bash
# Makes the hicolor theme icons of dist/icons/ from the program's own icon,
# app/resources/ASMA.png (64 x 64). Run it again only when that icon changes,
# and commit the results: building and packaging then need no image tool.
# Needs ImageMagick (apt-get install imagemagick).
# No size above the source's 64 pixels: scaling up adds no detail.
set -euo pipefail
cd "$(dirname "$0")/.."
source=app/resources/ASMA.png
for size in 16 22 24 32 48 64; do
  folder="dist/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$folder"
  # -strip drops the time stamps and profile chunks, so the same source gives the same bytes.
  convert "$source" -filter Lanczos -resize "${size}x${size}" -depth 8 -strip "$folder/dropminer.png"
done
