#!/usr/bin/env bash
# install_test.sh SOURCE_DIR BUILD_DIR: stages an install and checks what landed.
set -uo pipefail
src=$1
build=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

make -s -C "$src" install BUILD="$build" PREFIX=/usr DESTDIR="$stage" >"$stage.log" 2>&1 \
  || { cat "$stage.log"; rm -f "$stage.log"; echo "FAIL: make install"; exit 1; }
rm -f "$stage.log"
root=$stage/usr
id=com.quorvel.Zentrix

expected=(
  bin/zentrix
  bin/zxtool
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/48x48/apps/$id.png
  share/icons/hicolor/128x128/apps/$id.png
  share/icons/hicolor/256x256/apps/$id.png
  share/icons/hicolor/scalable/apps/$id.svg
)
for f in "${expected[@]}"; do [ -f "$root/$f" ] || bad "missing $f"; done
for f in bin/zentrix bin/zxtool; do [ -x "$root/$f" ] || bad "$f is not executable"; done

# Nothing outside the expected paths but the private library folder.
while IFS= read -r f; do
  rel=${f#"$root"/}
  case " ${expected[*]} " in *" $rel "*) continue ;; esac
  case $rel in lib/zentrix/*) continue ;; esac
  bad "unexpected file $rel"
done < <(find "$stage" -type f -o -type l | sed "s#^$stage/usr#$root#")
[ -z "$(find "$stage" -mindepth 1 -maxdepth 1 ! -name usr)" ] || bad "files outside PREFIX"

# Every shared library the build made for the program (the TWAIN manager and sources) is in
# the private folder the program looks in.
for so in "$build"/lib/*.so; do
  [ -e "$so" ] || continue
  [ -f "$root/lib/zentrix/$(basename "$so")" ] || bad "missing lib/zentrix/$(basename "$so")"
done

# Icons have the size of their folder.
for s in 48 128 256; do
  dims=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d'%struct.unpack('>II',d[16:24]))" \
    "$root/share/icons/hicolor/${s}x${s}/apps/$id.png" 2>/dev/null)
  [ "$dims" = "${s}x${s}" ] || bad "icon ${s}x${s} is $dims"
done

desktop-file-validate "$root/share/applications/$id.desktop" || bad "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null || {
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml"; bad "appstreamcli validate"; }

mime=$(sed -n 's/^MimeType=//p' "$root/share/applications/$id.desktop")
for t in image/jpeg image/png image/tiff image/gif image/bmp image/x-pcx image/x-tga \
         image/x-portable-anymap image/x-icon image/x-win-bitmap image/wmf image/emf image/jp2 \
         image/x-jp2-codestream video/x-msvideo; do
  case ";$mime" in *";$t;"*) ;; *) bad "MimeType lacks $t" ;; esac
done
grep -q '^Exec=zentrix %F$' "$root/share/applications/$id.desktop" || bad "Exec line"

# The installed programs start from where they are (private libraries found, none missing).
for p in zentrix zxtool; do
  if ldd "$root/bin/$p" | grep -q "not found"; then bad "$p has unresolved libraries"; fi
done
[ "$("$root/bin/zentrix" --version)" = "zentrix 1.0" ] || bad "installed zentrix --version"

[ $fail -eq 0 ] && echo "install tree OK"
exit $fail
