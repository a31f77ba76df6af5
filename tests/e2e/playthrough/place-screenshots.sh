#!/usr/bin/env bash
# Pictures of every place of the demo game, and of its ending, in a real
# window under Xvfb: the opening's pictures, the village, the harbour town,
# the world by the village and by the harbour, the southern island's
# snowfield, the cave and its deeper floor, the chief's battle and the
# ending. Each place is the demo's source started there (its start event
# replaced); the pictures land in OUT_DIR.
#
#   tests/e2e/playthrough/place-screenshots.sh BUILD_DIR [OUT_DIR]
#
# Needs xvfb-run, xdotool and ffmpeg (x11grab).
set -euo pipefail
here=$(cd "$(dirname "$0")/../../.." && pwd)
source "$here/scripts/lib/window-shots.sh"

if [ "${1:-}" = "--inside" ]; then
  player=$2 game=$3 out=$4 name=$5
  start_player "$player" "$game"
  # The player's own opening pictures, the title picture, "はじめから".
  sleep 8
  press Return 2
  press Return 3
  case "$name" in
    opening)
      grab "$out/opening-1.png"
      press Return 1
      grab "$out/opening-2.png" ;;
    battle)
      sleep 4
      grab "$out/$name.png" ;;
    ending)
      # The guard's words, the two pictures on black, the last words.
      for i in 1 2 3 4 5; do grab "$out/ending-$i.png"; press Return 2; done ;;
    *)
      grab "$out/$name.png" ;;
  esac
  exit 0
fi

build_dir=${1:?usage: place-screenshots.sh BUILD_DIR [OUT_DIR]}
out=$(realpath -m "${2:-$build_dir/screenshots/places}")
player="$build_dir/game/app/kivora"
pack="$build_dir/tools/pack/kivora-pack"
for f in "$player" "$pack"; do [ -x "$f" ] || { echo "screenshots: $f was not built" >&2; exit 1; }; done
need_tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# NAME, start position, the start event's commands ("-": the demo's own).
shoot() {
  local name=$1 start=$2 commands=$3
  rm -rf "$work/src" "$work/game"
  cp -r "$here/demo" "$work/src"
  rm -f "$work/src/CMakeLists.txt"
  sed -i "s/^start .*/start $start/" "$work/src/game.txt"
  if [ "$commands" != "-" ]; then
    printf 'page 0\n  commands\n%b' "$commands" >"$work/src/events/e00000.txt"
  fi
  "$pack" "$work/src" "$work/game" >/dev/null
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$(realpath "$player")" "$work/game" "$out" "$name"
}

shoot opening "1 14 11" -
shoot village "1 14 11" '    end\n'
shoot harbour-town "2 12 14" '    system-music 0 "TOWN.mid"\n'
shoot world-village "3 17 23" '    end\n'
shoot world-harbour "3 31 31" '    end\n'
shoot island "3 50 48" '    end\n'
shoot cave "10 7 6" '    system-music 0 "CAVE.mid"\n'
shoot cave-deep "11 7 6" '    system-music 0 "CAVE.mid"\n'
shoot battle "10 7 6" '    battle 5\n'
shoot ending "1 14 19" '    flag 6 on\n'
echo "screenshots: $out"
