#!/usr/bin/env bash
# Installs the Debian packages Kivora needs, in groups:
#   play   what playing needs beside the libraries: the Japanese fonts and a
#          General MIDI SoundFont the player loads at run time
#   build  what building needs: the compiler, CMake, and the libraries with
#          their headers (which bring the run-time libraries along)
#   dev    the developer and test tools: GoogleTest, Google Benchmark, the
#          clang tools, Xvfb, jlha, the ffmpeg command, the desktop file and
#          AppStream validators, man
# With no group named, all three. `make run` asks for play and build,
# `make test` for all. Only missing packages are installed; a machine that
# has them all is left alone.
# Usage: scripts/install-deps.sh [play] [build] [dev] [--list]
set -euo pipefail

PLAY=(
  fonts-ipafont-gothic xfonts-shinonome
  timgm6mb-soundfont
)
BUILD=(
  build-essential cmake ninja-build pkg-config gettext
  libsdl2-dev libx11-dev
  libfluidsynth-dev libasound2-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev libfontconfig-dev
  libarchive-dev libpng-dev zlib1g-dev
)
DEV=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool
  jlha-utils ffmpeg sox
  desktop-file-utils appstream man-db
)

groups=()
list=false
for arg in "$@"; do
  case "$arg" in
    play | build | dev) groups+=("$arg") ;;
    --list) list=true ;;
    *)
      echo "install-deps: unknown group $arg (play, build, dev)" >&2
      exit 2
      ;;
  esac
done
[ ${#groups[@]} -gt 0 ] || groups=(play build dev)

PACKAGES=()
for g in "${groups[@]}"; do
  case "$g" in
    play) PACKAGES+=("${PLAY[@]}") ;;
    build) PACKAGES+=("${BUILD[@]}") ;;
    dev) PACKAGES+=("${DEV[@]}") ;;
  esac
done

if $list; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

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
