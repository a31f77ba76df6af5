#!/usr/bin/env bash
# Pictures of the party menu in a real window under Xvfb: the main menu, a
# member's status window, and the order change half done. The pictures land
# in OUT_DIR.
#
#   scripts/menu-screenshots.sh BUILD_DIR [OUT_DIR]
#
# Needs xvfb-run, xdotool and ffmpeg (x11grab).
set -euo pipefail
source "$(dirname "$0")/lib/window-shots.sh"

if [ "${1:-}" = "--inside" ]; then
  player=$2 game=$3 out=$4
  start_player "$player" "$game"
  # The opening pictures, the title picture, the title menu's "start".
  sleep 8
  press Return 0.4
  sleep 2
  press Return 0.4
  sleep 3
  press Escape 0.4
  sleep 1
  grab "$out/party-menu.png"
  # Status of the first member.
  press Down 0.4
  press Down 0.4
  press Down 0.4
  press Return 0.4
  press Return 0.4
  sleep 1
  grab "$out/status-window.png"
  # Back to the main menu; the order change with ゴロウ placed first.
  press Escape 0.4
  press Escape 0.4
  press Down 0.4
  press Return 0.4
  press Down 0.4
  press Down 0.4
  press Return 0.4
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
need_tools
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$(realpath "$player")" "$(realpath "$game")" "$out"
echo "screenshots: $out/party-menu.png $out/status-window.png $out/order-change.png"
