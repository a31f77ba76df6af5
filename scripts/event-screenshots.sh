#!/usr/bin/env bash
# Pictures of the event windows in a real window under Xvfb: a message with
# the choice that follows it, and a shop's goods list. The demo's source gets
# a start event that shows both; the pictures land in OUT_DIR.
#
#   scripts/event-screenshots.sh BUILD_DIR [OUT_DIR]
#
# Needs xvfb-run, xdotool and ffmpeg (x11grab).
set -euo pipefail
source "$(dirname "$0")/lib/window-shots.sh"

if [ "${1:-}" = "--inside" ]; then
  player=$2 game=$3 out=$4
  start_player "$player" "$game"
  # The opening pictures, the title picture, the title menu's "start".
  sleep 8
  press Return
  sleep 2
  press Return
  # The start event's message, then its choice with the message above it.
  sleep 3
  press Return
  sleep 2
  grab "$out/message-and-choice.png"
  # The first choice opens the shop; its menu's first entry the goods list.
  press Return
  sleep 2
  press Return
  sleep 2
  grab "$out/shop-list.png"
  exit 0
fi

build_dir=${1:?usage: event-screenshots.sh BUILD_DIR [OUT_DIR]}
out=$(realpath -m "${2:-$build_dir/screenshots}")
player="$build_dir/game/app/kivora"
pack="$build_dir/tools/pack/kivora-pack"
here=$(cd "$(dirname "$0")/.." && pwd)
for f in "$player" "$pack"; do [ -x "$f" ] || { echo "screenshots: $f was not built" >&2; exit 1; }; done
need_tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/demo" "$work/src"
rm -f "$work/src/CMakeLists.txt"
cat >"$work/src/events/e00000.txt" <<'SRC'
# The game's start: a message, a choice, and the harbour town's shop. The
# transfer to where the party stands puts the field on the screen first.
page 0
  commands
    transfer 1 14 11
    message "ようこそ、$0さん。$N人の たびが はじまります。" confirm
    message "まずは かいものを しますか？" bottom
    choices "みせを みる,あとで" 1 2
    case 1
      shop "いらっしゃいませ！\nまいど ありがとう ございます。\nまた どうぞ。" 0 1 2 3 4 6
    case 2
      message "では、よい たびを！" confirm
    end-choices
SRC
"$pack" "$work/src" "$work/game" >/dev/null
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$(realpath "$player")" "$work/game" "$out"
echo "screenshots: $out/message-and-choice.png $out/shop-list.png"
