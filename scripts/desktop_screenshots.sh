#!/usr/bin/env bash
# The desktop features on the real program under Xvfb with openbox, driven by xdotool:
# started from the command line with a file, Save As with the save-parameters form, and the
# open dialog listing long file names. Usage: scripts/desktop_screenshots.sh [build-dir]
# (PNGs go to build/screenshots/desktop_*.png)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="$ROOT/build/screenshots"
mkdir -p "$OUT"

if [ -z "${DISPLAY:-}" ] || [ "${ZX_IN_XVFB:-}" != 1 ]; then
  exec env -u QT_QPA_PLATFORM ZX_IN_XVFB=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

WORK=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
PICS="$WORK/My holiday pictures from the summer"
mkdir -p "$PICS"
convert -size 900x600 gradient:skyblue-seagreen -fill khaki -draw "circle 650,160 650,90" \
  -fill darkgreen -draw "polygon 0,600 300,260 560,600" -quality 92 "$PICS/beach at sunset.jpg"
for n in "Lighthouse on the northern cliffs, early morning fog.jpg" \
         "Family picnic by the lake with the new camera (uncropped).jpg" \
         "IMG_20260704_183215_panorama_stitched_final_v2.jpg" "a.jpg"; do
  convert -size 320x200 gradient:orange-purple "$PICS/$n"
done

openbox >/dev/null 2>&1 &
sleep 1

window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
shot() { sleep "${2:-1}"; import -window root "$OUT/desktop_$1.png"; echo "$OUT/desktop_$1.png"; }

# 1. From the command line, with a file (and a second one for the browse list).
cd "$PICS"
"$BUILD/bin/zentrix" "beach at sunset.jpg" a.jpg &
APP=$!
main=$(window "Quorvel - Zentrix")
xdotool windowsize "$main" 900 700 windowmove "$main" 40 40
shot 1_command_line 2

# 2. Save As, then the save-parameters form for the chosen JPEG.
xdotool windowactivate --sync "$main" key ctrl+shift+s
save=$(window "Save As")
shot 2_save_as_chooser
xdotool windowactivate --sync "$save" key ctrl+a type "beach copy.jpg"
xdotool key Return
window "Parameters Preview" >/dev/null
shot 3_save_parameters 2
xdotool key Escape
sleep 1

# 3. The open dialog in a folder of long names.
xdotool windowactivate --sync "$main" key ctrl+o
window "Open" >/dev/null
shot 4_open_long_names 2
xdotool key Escape
sleep 0.5
xdotool windowactivate --sync "$main" key ctrl+q
wait $APP || true
