# Shared by the screenshot scripts: the player in a real window under Xvfb,
# keys sent to it and pictures grabbed of it. Source it, then:
#   need_tools                  # xvfb-run, xdotool and ffmpeg, or a clear line
#   start_player PLAYER GAME    # inside xvfb-run: the player, killed at exit
#   press KEY [SECONDS]         # a key to the player's window, then a pause
#   grab FILE                   # a PNG of the player's window

need_tools() {
  local tool
  for tool in xvfb-run xdotool ffmpeg; do
    command -v "$tool" >/dev/null || {
      echo "screenshots: $tool is missing (scripts/install-deps.sh)" >&2
      exit 1
    }
  done
}

start_player() {
  SDL_AUDIODRIVER=dummy "$1" --window --scale 1 "$2" >/dev/null 2>&1 &
  player_pid=$!
  trap 'kill "$player_pid" 2>/dev/null || true' EXIT
}

player_window() {
  xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | head -n 1 || true
}

press() {
  # Keys go to the focused window; there is no window manager to focus it.
  local wid
  wid=$(player_window)
  if [ -n "$wid" ]; then xdotool windowfocus --sync "$wid" 2>/dev/null || true; fi
  xdotool key "$1"
  sleep "${2:-0}"
}

grab() {
  local wid X Y WIDTH HEIGHT SCREEN WINDOW
  wid=$(player_window)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  ffmpeg -loglevel error -y -f x11grab -video_size "${WIDTH}x${HEIGHT}" \
    -i "$DISPLAY+$X,$Y" -frames:v 1 "$1"
}
