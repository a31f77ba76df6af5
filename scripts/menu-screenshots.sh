#!/usr/bin/env bash
# Pictures of the party menu in a real window under Xvfb: the main menu, a
# member's status window, and the order change half done. The pictures land
# in OUT_DIR.
#
#   scripts/menu-screenshots.sh BUILD_DIR [OUT_DIR]
#
# Needs xvfb-run, xdotool and ffmpeg (x11grab).
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  player=$2 game=$3 out=$4
  SDL_AUDIODRIVER=dummy "$player" --window --scale 1 "$game" >/dev/null 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  press() {
    # Keys go to the focused window; there is no window manager to focus it.
    local wid
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    if [ -n "$wid" ]; then xdotool windowfocus --sync "$wid" 2>/dev/null || true; fi
    xdotool key "$1"
    sleep 0.4
  }
  grab() {
    local wid geometry
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    ffmpeg -loglevel error -y -f x11grab -video_size "${WIDTH}x${HEIGHT}" \
      -i "$DISPLAY+$X,$Y" -frames:v 1 "$1"
  }
  # The opening pictures, the title picture, the title menu's "start".
  sleep 8
  press Return
  sleep 2
  press Return
  sleep 3
  press Escape
  sleep 1
  grab "$out/party-menu.png"
  # Status of the first member.
  press Down
  press Down
  press Down
  press Return
  press Return
  sleep 1
  grab "$out/status-window.png"
  # Back to the main menu; the order change with ゴロウ placed first.
  press Escape
  press Escape
  press Down
  press Return
  press Down
  press Down
  press Return
  sleep 1
  grab "$out/order-change.png"
  exit 0
fi

build_dir=${1:?usage: menu-screenshots.sh BUILD_DIR [OUT_DIR]}
out=$(realpath -m "${2:-$build_dir/screenshots}")
player="$build_dir/game/app/kivora"
game="$build_dir/demo-game"
for f in "$player"; do [ -x "$f" ] || { echo "screenshots: $f was not built" >&2; exit 1; }; done
[ -d "$game" ] || { echo "screenshots: the demo game was not compiled into $game" >&2; exit 1; }
for tool in xvfb-run xdotool ffmpeg; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$(realpath "$player")" "$(realpath "$game")" "$out"
echo "screenshots: $out/party-menu.png $out/status-window.png $out/order-change.png"
