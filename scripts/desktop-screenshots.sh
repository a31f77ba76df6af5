#!/usr/bin/env bash
# Pictures of the launcher and of the load dialog with its saves' dates in a
# real window under Xvfb, and of a notice over the picture. The launcher lists
# the demo installed as kivora-setup would and a copy added by hand; the load
# dialog shows two saves made by a headless run. The pictures land in OUT_DIR.
#
#   scripts/desktop-screenshots.sh BUILD_DIR [OUT_DIR]
#
# Needs xvfb-run, xdotool and ffmpeg (x11grab).
set -euo pipefail
source "$(dirname "$0")/lib/window-shots.sh"

if [ "${1:-}" = "--inside" ]; then
  player=$2 home=$3 out=$4
  export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_PICTURES_DIR=$home/pictures
  # The launcher: started without a game, from a folder without one.
  cd "$home/empty"
  SDL_AUDIODRIVER=dummy "$player" --window --scale 1 >"$home/player.log" 2>&1 &
  player_pid=$!
  trap 'kill "$player_pid" 2>/dev/null || true' EXIT
  sleep 3
  grab "$out/launcher.png"
  # "add a game folder": the folder picker over the launcher.
  press End 0.3
  press Return 1
  grab "$out/launcher-add-folder.png"
  press Escape 0.5
  press Home 0.3
  press Down 0.5
  grab "$out/launcher-second.png"
  # The installed demo: its title, then "続きから" opens the load dialog.
  press Return 0.4
  sleep 8
  press Return 0.4
  sleep 2
  press Down 0.4
  press Return 0.4
  sleep 2
  grab "$out/load-dialog.png"
  # The save loads; F12 takes a screenshot, whose notice the window shows.
  press Return 0.4
  sleep 3
  press F12 0.3
  grab "$out/notice.png"
  # The screenshot key's own file of that moment: the game's picture alone.
  cp "$(ls -t "$XDG_PICTURES_DIR"/Kivora/*.png | head -n 1)" "$out/notice-f12.png"
  exit 0
fi

build_dir=${1:?usage: desktop-screenshots.sh BUILD_DIR [OUT_DIR]}
out=$(realpath -m "${2:-$build_dir/screenshots}")
player=$(realpath "$build_dir/game/app/kivora")
game="$build_dir/demo-game"
[ -x "$player" ] || { echo "screenshots: $player was not built" >&2; exit 1; }
[ -d "$game" ] || { echo "screenshots: the demo game was not compiled into $game" >&2; exit 1; }
need_tools
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/Kivora" "$home/data/Kivora" "$home/empty" "$home/pictures"
installed="$home/data/Kivora/demo"
cp -r "$game" "$installed"
mkdir -p "$home/my games"
cp -r "$game" "$home/my games/a copy of the demo with a long folder name to shorten"
printf 'game = %s\n' "$home/my games/a copy of the demo with a long folder name to shorten" \
  >"$home/config/Kivora/kivora.ini"

# Two saves of the installed demo, a few steps apart, written an hour apart.
save() {
  printf '8000 key Enter\n9500 key Enter\n11000 down Right\n%s up Right\n12500 key Escape\n12700 key Up\n12900 key Enter\n13100 dialog %s\n13200 key Enter\n' \
    "$1" "$2" >"$home/input.txt"
  "$player" --headless --seed 3 --until 14000 --input "$home/input.txt" "$installed" >/dev/null 2>&1
}
save 11400 "$installed/save01.sav"
save 11800 "$installed/save02.sav"
touch -d '-1 hour' "$installed/save01.sav"

xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$player" "$home" "$out"
echo "screenshots: $out/launcher.png $out/launcher-add-folder.png $out/launcher-second.png $out/load-dialog.png $out/notice.png $out/notice-f12.png"
