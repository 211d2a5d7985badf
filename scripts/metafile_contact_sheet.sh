#!/usr/bin/env bash
# Contact sheet of twenty metafiles (one per record family, written by libUEMF): our player on
# the left of each pair, the independent renderer (emf2svg-conv or wmf2svg, through
# rsvg-convert) on the right. Pairs marked "peer known wrong" are ones the peer draws wrongly.
# Output: build/metafile_sheet/contact_sheet.png
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build build -j2 --target test_codec_metafile_peers
out=build/metafile_sheet
rm -rf "$out"
mkdir -p "$out"
ZX_PEER_OUT="$out" QT_QPA_PLATFORM=offscreen build/tests/test_codec_metafile_peers >"$out/log.txt" 2>&1 || true
unfaithful=" clipping hatches polypolygon pattern_brush blit_rops wmf_bitmap "
cells=()
for ours in "$out"/*.ours.png; do
  name=$(basename "$ours" .ours.png)
  peer="$out/$name.peer.png"
  [ -f "$peer" ] || convert -size 399x299 xc:white -gravity center -pointsize 20 -annotate 0 "peer drew nothing" "$peer"
  label="peer"
  [[ "$unfaithful" == *" $name "* ]] && label="peer (known wrong)"
  montage -pointsize 14 -label "$name: ours" "$ours" -label "$label" "$peer" -tile 2x1 -geometry +2+2 "$out/cell_$name.png"
  cells+=("$out/cell_$name.png")
done
montage "${cells[@]}" -tile 4x -geometry +8+8 -background '#d8d8d8' "$out/contact_sheet.png"
echo "$out/contact_sheet.png (${#cells[@]} metafiles)"
