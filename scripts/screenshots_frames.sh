#!/usr/bin/env bash
# Screenshots of the open dialog previewing multi-frame files in its thumbnail grid: an
# animated GIF, a three-page TIFF and an AVI during playback. The real program runs under
# Xvfb with openbox and is driven with xdotool; the screen is captured with import.
# Usage: scripts/screenshots_frames.sh [build-dir]   (PNGs go to build/screenshots/)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}" OUT="$ROOT/build/screenshots"
IN="$OUT/frames_input" && mkdir -p "$IN" && cmake --build "$BUILD" --target zentrix >/dev/null

# Named so that they list in this order, one below the other.
convert -size 160x120 -delay 25 gradient:red-yellow gradient:green-cyan gradient:blue-magenta \
  gradient:orange-purple -fill white -gravity center -pointsize 40 -annotate 0 "%[fx:t+1]" "$IN/a_anim.gif"
convert -size 200x150 gradient:navy-white gradient:darkgreen-white gradient:maroon-white -gravity center \
  -pointsize 36 -fill black -annotate 0 "Page %[fx:t+1]" -depth 8 -compress None "$IN/b_pages.tif"
ffmpeg -v quiet -y -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 60 -c:v mjpeg -q:v 3 "$IN/c_clip.avi"

cat >"$OUT/frames_drive.sh" <<DRIVE
#!/usr/bin/env bash
openbox >/dev/null 2>&1 &
sleep 1
"$BUILD/bin/zentrix" >/dev/null 2>&1 &
APP=\$!
sleep 3
# The main window sits centred: its Open button, then the dialog's folder line.
xdotool mousemove 567 344 click 1
sleep 2
xdotool key ctrl+a type --delay 20 "$IN"
xdotool key Return
sleep 1
# The list's first, second and third entries.
xdotool mousemove 586 362 click 1
sleep 2
import -window root "$OUT/open_frames_gif.png"
xdotool mousemove 586 388 click 1
sleep 2
import -window root "$OUT/open_frames_tiff.png"
xdotool mousemove 586 414 click 1
sleep 2
# Play, and a moment of playback.
xdotool mousemove 1068 335 click 1
sleep 0.7
import -window root "$OUT/open_frames_avi_playing.png"
kill \$APP
DRIVE
chmod +x "$OUT/frames_drive.sh"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" "$OUT/frames_drive.sh"
ls -1 "$OUT"/open_frames_*.png
