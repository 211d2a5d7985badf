#!/usr/bin/env bash
# End to end under Xvfb: the real program with a window manager, driven by xdotool — start
# with a file, zoom, pan, fullscreen, next picture, a fake file, a transparent picture —
# with screenshots in build/e2e/ and one screenshot comparison (fit, zoom, fit again).
# Usage: scripts/e2e.sh [build-dir]. Exit 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
OUT="$BUILD/e2e"
for tool in xvfb-run xdotool openbox import convert compare; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool missing, skipped"; exit 77; }
done
[ -x "$BUILD/bin/zentrix" ] || { echo "e2e: $BUILD/bin/zentrix not built"; exit 1; }
rm -rf "$OUT"
mkdir -p "$OUT/pics"
P="$OUT/pics"
convert -size 3000x2000 gradient:skyblue-darkgreen -fill white -draw "circle 1500,1000 1500,400" \
  -fill red -draw "rectangle 100,100 700,500" -quality 90 "$P/a1.jpg"
convert -size 400x300 gradient:yellow-purple "$P/a2.png"
convert -size 300x200 xc:none -fill "rgba(0,0,255,1)" -draw "circle 150,100 150,20" "PNG32:$P/a3.png"
echo "not a picture" > "$P/a4.png"
convert -size 200x150 xc:orange "$P/a10.bmp"

cat > "$OUT/inner.sh" <<'INNER'
set -euo pipefail
OUT="$1"; BIN="$2"; P="$OUT/pics"
fail() { echo "e2e FAIL: $*"; exit 1; }
shot() { sleep 0.6; import -window root "$OUT/$1.png"; }
title() { xdotool getwindowname "$WID"; }
openbox >/dev/null 2>&1 &
sleep 1
"$BIN" "$P/a1.jpg" >"$OUT/zentrix.log" 2>&1 &
APP=$!
WID=$(timeout 20 xdotool search --sync --onlyvisible --name "a1.jpg" | head -1) || fail "no window titled a1.jpg"
xdotool windowactivate --sync "$WID"
xdotool windowsize --sync "$WID" 1000 750
xdotool windowmove --sync "$WID" 50 50
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$WID")"
CX=$((X + WIDTH / 2)); CY=$((Y + HEIGHT / 2))
shot 01_fit
xdotool key 1; shot 02_actual_size
xdotool key plus; shot 03_zoom_in
xdotool key minus key f; shot 04_fit_again
# Pan at 100 %: the left button dragged over the picture.
xdotool key 1
xdotool mousemove "$CX" "$CY" mousedown 1
for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative -- -20 -12; done
shot 05_dragging
xdotool mouseup 1; shot 06_panned
xdotool key F11; shot 07_fullscreen
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" -ge 1600 ] || fail "F11 left the window at width $WIDTH"
xdotool key Escape; sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" -lt 1600 ] || fail "Esc did not leave fullscreen"
xdotool key f
xdotool key Next; sleep 0.5
[[ "$(title)" == a2.png* ]] || fail "Page Down did not show a2.png (title: $(title))"
xdotool key Next; sleep 0.5
[[ "$(title)" == a3.png* ]] || fail "Page Down did not show a3.png (title: $(title))"
shot 08_transparent
xdotool key Next; sleep 0.5
# a4.png is no picture: skipped with a word in the status bar; a10.bmp comes next.
[[ "$(title)" == a10.bmp* ]] || fail "Page Down did not skip to a10.bmp (title: $(title))"
shot 09_skipped_status
# A fake file opened by name: the message, the old picture stays.
"$BIN" "$P/a4.png" >>"$OUT/zentrix.log" 2>&1 &
APP2=$!
timeout 20 xdotool search --sync --onlyvisible --name "^Quorvel - Zentrix$" >/dev/null || fail "no window for the fake file"
sleep 1; shot 10_fake_file_message
kill "$APP2" "$APP" 2>/dev/null || true
INNER

env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" bash "$OUT/inner.sh" "$OUT" "$BUILD/bin/zentrix"

# The comparison: fit, zoom in and out, fit again gives the very same screen.
diff_fit=$(compare -metric AE "$OUT/01_fit.png" "$OUT/04_fit_again.png" null: 2>&1 || true)
diff_zoom=$(compare -metric AE "$OUT/01_fit.png" "$OUT/02_actual_size.png" null: 2>&1 || true)
diff_pan=$(compare -metric AE "$OUT/05_dragging.png" "$OUT/02_actual_size.png" null: 2>&1 || true)
echo "pixels differing: fit vs fit again $diff_fit, fit vs 100 % $diff_zoom, 100 % vs dragged $diff_pan"
[ "$diff_fit" = "0" ] || { echo "e2e FAIL: fit again differs from the first fit"; exit 1; }
[ "$diff_zoom" != "0" ] || { echo "e2e FAIL: 100 % looks like fit"; exit 1; }
[ "$diff_pan" != "0" ] || { echo "e2e FAIL: the drag moved nothing"; exit 1; }
echo "e2e passed; screenshots in $OUT"
