#!/usr/bin/env bash
# Films the real-window dissolve test from outside the program: starts an
# X server, records it with ffmpeg's x11grab at 30 frames a second while the
# test dissolves a striped picture in, and leaves the frames as PNG files.
#   scripts/capture-dissolve.sh BUILD_DIR OUT_DIR
# The test itself also writes what the window showed at each of its steps
# into OUT_DIR/steps (KIVORA_DISSOLVE_FRAMES).
set -euo pipefail
build=${1:?usage: capture-dissolve.sh BUILD_DIR OUT_DIR}
out=${2:?usage: capture-dissolve.sh BUILD_DIR OUT_DIR}
test_program="$build/tests/graphics/graphics_dissolve_window_test"
[ -x "$test_program" ] || { echo "capture-dissolve: build $test_program first" >&2; exit 2; }
mkdir -p "$out/steps"

display=:$((60 + RANDOM % 200))
Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb=$!
grabber=
cleanup() {
  [ -n "$grabber" ] && kill "$grabber" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
ffmpeg -hide_banner -loglevel error -f x11grab -framerate 30 -video_size 800x600 -i "$display" \
  -t 4 "$out/frame%03d.png" &
grabber=$!
sleep 0.7
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KIVORA_DISSOLVE_FRAMES="$out/steps" \
  "$test_program"
wait "$grabber" || true
grabber=
echo "capture-dissolve: $(ls "$out"/frame*.png | wc -l) frames in $out, steps in $out/steps"
