#!/usr/bin/env bash
# Installs every Debian package the project needs; a no-op in seconds when all are present.
set -euo pipefail
PKGS=(
  build-essential g++ cmake ninja-build ccache pkg-config clang
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libopenjp2-7-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libsane-dev sane-utils
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  poppler-utils xvfb xauth xdotool openbox x11-apps imagemagick
  libtiff-tools libjpeg-turbo-progs libopenjp2-tools netpbm python3-pil imagemagick
  libtiff-dev
  libuemf-dev emf2svg libwmf-bin librsvg2-bin fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
  desktop-file-utils appstream librsvg2-bin
  ffmpeg
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
