#!/usr/bin/env bash
# Screenshots of the real windows under Xvfb: the main window at start, with a large and a
# small picture opened, the open dialog with a JPEG previewed, the About box.
# Usage: scripts/screenshots.sh [build-dir]   (PNGs go to build/screenshots/)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="$ROOT/build/screenshots"
IN="$OUT/input"
mkdir -p "$IN"

cmake --build "$BUILD" --target zentrix_screenshots >/dev/null

# The pictures: a large and a small one the build reads, and a JPEG for the preview.
convert -size 3000x2000 plasma:fractal -seed 7 "BMP3:$IN/large.bmp" 2>/dev/null ||
  convert -size 3000x2000 gradient:navy-orange "BMP3:$IN/large.bmp"
cp "$ROOT/../shared/testdata/bmpsuite/g/rgb24.bmp" "$IN/small.bmp"
convert -size 1600x1200 gradient:skyblue-darkgreen -fill white -draw "circle 800,600 800,300" \
  -quality 90 "$IN/photo.jpg"

env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD/bin/zentrix_screenshots" "$OUT" "$IN/large.bmp" "$IN/small.bmp" "$IN/photo.jpg"
