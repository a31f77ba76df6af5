#!/usr/bin/env bash
# Installs the Debian packages that the build, the demo and the tests need.
# Only missing packages are installed; a machine that has them all is left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev
  libfluidsynth-dev timgm6mb-soundfont libasound2-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic xfonts-shinonome
  libarchive-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth jlha-utils desktop-file-utils xdotool ffmpeg
  clang libclang-rt-14-dev clang-format clang-tidy
  ffmpeg
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
