#!/bin/bash
# Play recorded in a real window replays headless to the same state: the
# demo in a window of an X server (run under xvfb-run), played with xdotool
# key presses while kivora --record writes the input script; the walk to a
# villager, her question and its answer, a save from the menu through the
# file dialog, and a walk out onto the world's grass with the fights it
# brings. Then the
# recording runs headless, and the two state dumps must agree on the map,
# the position, the party, gold, items, flags and every message.
#
# Usage: record_replay_test.sh KIVORA DEMO_FOLDER
set -u
player=$1
demo=$2
for tool in xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display (run under xvfb-run)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cp -r "$demo" "$work/live"
cp -r "$demo" "$work/replay"

# A fresh home: no settings file of the user's, saves go to the game folder.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  SDL_AUDIODRIVER=dummy "$player" --window --seed 5 --record "$work/play.txt" \
  --dump-state "$work/live.json" "$work/live" >"$work/live.log" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 50); do
  wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.2
done
if [ -z "$wid" ]; then
  echo "FAIL: no window of the player"
  kill "$pid" 2>/dev/null
  cat "$work/live.log"
  exit 1
fi
xdotool windowfocus --sync "$wid" 2>/dev/null || true

tap() { # KEY [times] [pause]: a short press as a player's, then a pause
  for _ in $(seq 1 "${2:-1}"); do
    xdotool keydown "$1"
    sleep 0.06
    xdotool keyup "$1"
    sleep "${3:-0.4}"
  done
}

sleep 8            # the opening pictures and the title
tap Return 1 1.5   # the title, then "はじめから"
tap Return 1 1.5
tap Return 2 0.8   # the story's two pictures on black
sleep 1.5          # the field comes up
tap Left 5         # walk to the villager by the square
tap Up 3
tap Return 1 1.2   # talk: her greeting
tap Return 1 1.2   # her question and the choice
tap Return 1 1.2   # the first answer
tap Return 1 1.2
tap Escape 1 0.8   # the menu: system, save, and the file dialog's suggestion
tap Up 1 0.5
tap Return 1 0.8
tap Return 1 1.0
tap Return 1 1.0
tap Return 1 1.0
tap Down 12 0.3    # down to the south gate and out onto the world
tap Right 4 0.3
sleep 2
xdotool keydown Right  # east across the grass, where monsters roam
sleep 10
xdotool keyup Right
tap Return 20 0.6  # whatever fight came: attack
sleep 1

kill -TERM "$pid"
wait "$pid"
status=$?
if [ "$status" -ne 0 ] || [ ! -s "$work/live.json" ] || [ ! -s "$work/play.txt" ]; then
  echo "FAIL: the recorded run ended with status $status"
  cat "$work/live.log"
  exit 1
fi

"$player" --headless --input "$work/play.txt" --dump-state "$work/replay.json" "$work/replay" \
  >"$work/replay.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the replay ended with status $status"
  cat "$work/replay.log"
  exit 1
fi

python3 - "$work/live.json" "$work/replay.json" "$work/play.txt" "$work/live" "$work/replay" <<'PY'
import json, os, sys
live = json.load(open(sys.argv[1]))
replay = json.load(open(sys.argv[2]))
script = open(sys.argv[3]).read()
bad = False
for key in ["map", "leader", "party", "gold", "items", "flags", "messages", "message_boxes",
            "in_battle", "riding", "vehicles", "screen_state", "ticks", "time_ms"]:
    if live.get(key) != replay.get(key):
        bad = True
        print("FAIL: the replay differs in %s:\n  live:   %s\n  replay: %s"
              % (key, json.dumps(live.get(key), ensure_ascii=False)[:600],
                 json.dumps(replay.get(key), ensure_ascii=False)[:600]))
# What the route met, so that a change of the demo that takes it elsewhere shows.
saves = sorted(f for f in os.listdir(sys.argv[4]) if f.lower().endswith(".sav"))
replayed = sorted(f for f in os.listdir(sys.argv[5]) if f.lower().endswith(".sav"))
if saves != replayed:
    bad = True
    print("FAIL: the live run saved %s, the replay %s in its own copy of the game"
          % (saves, replayed))
print("clock: live %s ms, %s ticks; replay %s ms, %s ticks"
      % (live.get("time_ms"), live.get("ticks"), replay.get("time_ms"), replay.get("ticks")))
print("messages: " + json.dumps(live.get("messages"), ensure_ascii=False)[:900])
print("route: %d messages, flags %s, leader %s, party exp %s, %d saves, %d dialog lines, %d key lines"
      % (len(live.get("messages", [])), live.get("flags"), live.get("leader"),
         [h.get("exp") for h in live.get("party", [])], len(saves),
         script.count(" dialog "), script.count(" down ")))
if saves and " dialog game:" not in script:
    bad = True
    print("FAIL: the save's file is not named inside the game's folder")
if not live.get("messages"):
    bad = True
    print("FAIL: the route met no message: the recording did not reach the game")
if " seed 5" not in script:
    bad = True
    print("FAIL: the recording does not name the run's seed")
sys.exit(1 if bad else 0)
PY
status=$?
if [ "$status" -ne 0 ]; then
  echo "--- recording"; cat "$work/play.txt"
  echo "--- live log"; cat "$work/live.log"
  echo "--- replay log"; cat "$work/replay.log"
fi
exit $status
