#!/usr/bin/env bash
# Starts the player on the demo game the build compiled.
set -euo pipefail
build_dir=$1
demo_dir=$2
player="$build_dir/game/app/kivora"
if [ ! -x "$player" ]; then
  echo "run: $player was not built" >&2
  exit 1
fi
if [ ! -d "$demo_dir" ]; then
  echo "run: the demo game was not compiled into $demo_dir" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found (DISPLAY and WAYLAND_DISPLAY are unset)."
  echo "     Start it under a virtual display:   xvfb-run -a $player --window $demo_dir"
  echo "     or headless with a screenshot:       $player --headless --until 8000 --screenshot shot.png $demo_dir"
  exit 0
fi
exec "$player" --window "$demo_dir" "${@:3}"
