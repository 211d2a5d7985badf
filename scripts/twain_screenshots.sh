#!/usr/bin/env bash
# The TWAIN dialogs on a real X display: the manager's source selection listing the test
# source and SANE's test devices, then the SANE bridge's own options dialog.
# Then the application's Import command with SANE's test device.
# Output (build/screenshots/): twain_select.png, twain_sane_options.png, import_select.png,
# import_sane_dialog.png, import_done.png
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
OUT=$BUILD/screenshots
mkdir -p "$OUT"
cmake --build "$BUILD" --target twain_dialogs_demo >/dev/null
SANE_DIR=$(mktemp -d)
echo test > "$SANE_DIR/dll.conf"
printf 'number_of_devices 2\nresolution 50.0\ntest-picture "Color pattern"\n' > "$SANE_DIR/test.conf"
export SANE_CONFIG_DIR=$SANE_DIR
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  openbox >/dev/null 2>&1 &
  sleep 1
  "'"$BUILD"'/tests/twain_dialogs_demo" > "'"$OUT"'/twain_demo.log" 2>&1 &
  demo=$!
  sleep 3
  import -window root "'"$OUT"'/twain_select.png"
  # Pick the first entry (SANE test:0; sources are listed by library name) and accept.
  xdotool key Home Return
  sleep 3
  import -window root "'"$OUT"'/twain_sane_options.png"
  kill $demo 2>/dev/null || true
'
rm -rf "$SANE_DIR"
echo "screenshots in $OUT"

# The Import command of the real application with SANE's test device: the selection, the
# bridge's own dialog, and the main window with the scanned page.
cmake --build "$BUILD" --target zentrix >/dev/null
SANE_DIR=$(mktemp -d)
echo test > "$SANE_DIR/dll.conf"
printf 'number_of_devices 2\nresolution 50.0\nmode Color\ntest-picture "Color pattern"\nbr_x 120.0\nbr_y 90.0\n' > "$SANE_DIR/test.conf"
export SANE_CONFIG_DIR=$SANE_DIR
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -e
  openbox >/dev/null 2>&1 &
  sleep 1
  "'"$BUILD"'/bin/zentrix" >/dev/null 2>&1 &
  app=$!
  win=$(xdotool search --sync --onlyvisible --name "Quorvel - Zentrix" | head -1)
  sleep 1
  xdotool mousemove --window "$win" 42 31 click 1     # SpeedButton2 (Import), under the menu bar
  sleep 2
  import -window root "'"$OUT"'/import_select.png"
  xdotool key Home Return                             # SANE test:0
  sleep 3
  import -window root "'"$OUT"'/import_sane_dialog.png"
  xdotool key Return                                  # Scan (the default button)
  sleep 3
  import -window root "'"$OUT"'/import_done.png"
  kill $app 2>/dev/null || true
'
rm -rf "$SANE_DIR"
