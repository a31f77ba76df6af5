#!/usr/bin/env bash
# Plays the demo game headless with fast-forward held at its highest speed
# and prints the ticks that took longest, with when in the game they were and
# what the game was doing then.
#
#   scripts/measure-fast-forward.sh BUILD_DIR [INPUT...]
#
# INPUT is an input script or a regression case (tests/e2e/golden/cases/*.case:
# its start, seed and until keys are used, the other lines are the script).
# Without one, the recorded playthrough (tests/e2e/playthrough) is played when
# there is one, and every regression case otherwise.
#
# On the virtual clock nothing waits, so the real time between two presents
# (KIVORA_TICK_LOG) is the work of one tick. At fast-forward x16 a tick of
# 21 ms has 21/16 = 1.31 ms of real time. The script's times are divided by
# the speed, so that every key reaches the game at the game time it has in
# the script played at normal speed.
#
# Environment: SPEED (default 16; 1 plays at normal speed, for comparison:
# on the virtual clock a tick's work does not depend on the speed, and the
# script's times are then exact, where at x16 they move by up to 8 ms and the
# game may take another way), WORST (how many ticks to show, default 8),
# RUNS (each input is played this many times; a tick's figure is its fastest,
# which keeps a machine busy with other work from showing as a slow tick;
# default 3). The last line reads "fast-forward worst tick: MS ms" (the
# figure `make bench` reports).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: measure-fast-forward.sh BUILD_DIR [INPUT...]}
shift
speed=${SPEED:-16}
worst=${WORST:-8}
runs=${RUNS:-3}
player="$build_dir/game/app/kivora"
pack="$build_dir/tools/pack/kivora-pack"
demo="$build_dir/demo-game"
[ -x "$player" ] || { echo "measure: $player was not built" >&2; exit 1; }
[ -d "$demo" ] || { echo "measure: the demo game was not compiled into $demo" >&2; exit 1; }

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  if [ -d "$root/tests/e2e/playthrough" ]; then
    mapfile -t inputs < <(find "$root/tests/e2e/playthrough" -maxdepth 1 -type f \
      \( -name '*.case' -o -name '*.input' \) | sort)
  fi
  if [ ${#inputs[@]} -eq 0 ]; then
    inputs=("$root"/tests/e2e/golden/cases/*.case)
  fi
fi

player=$(realpath "$player")
demo=$(realpath "$demo")
[ -x "$pack" ] && pack=$(realpath "$pack")
for i in "${!inputs[@]}"; do inputs[$i]=$(realpath "${inputs[$i]}"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Files the scripts name (a save's file name) are made in the work folder.
cd "$work"

# The demo compiled with another start position (a case's "start" key).
demo_at() {
  local start=$1 dir
  dir="$work/demo-$(echo "$start" | tr ' ' _)"
  if [ ! -d "$dir/game" ]; then
    [ -x "$pack" ] || { echo "measure: $pack was not built" >&2; return 1; }
    mkdir -p "$dir"
    cp -r "$root/demo" "$dir/source"
    sed -i "s/^start .*/start $start/" "$dir/source/game.txt"
    "$pack" "$dir/source" "$dir/game" >/dev/null
  fi
  echo "$dir/game"
}

# One line per tick of every run, into $work/ticks:
#   real_ms game_ms input_number
n=0
: >"$work/ticks"
for input in "${inputs[@]}"; do
  n=$((n + 1))
  [ -f "$input" ] || { echo "measure: no input $input" >&2; exit 1; }
  # The header keys of a case (the playthrough's script has them too).
  start=$(awk '$1 == "start" { $1 = ""; sub(/^ /, ""); print }' "$input")
  seed=$(awk '$1 == "seed" { print $2 }' "$input")
  until=$(awk '$1 == "until" { print $2 }' "$input")
  game=$demo
  [ -n "$start" ] && game=$(demo_at "$start")
  # The script's times on the fast clock (to the nearest step of it: a step
  # of the fast clock is SPEED game milliseconds); fast-forward held from the
  # start. The script's own dumps and screenshots are left out: writing them
  # is no work of the game's.
  {
    [ "$speed" -gt 1 ] && echo "0 down Tab"
    awk -v s="$speed" '/^[ \t]*#/ || NF == 0 { next }
      $1 ~ /^[0-9]+$/ && $2 != "dump" && $2 != "screenshot" { $1 = int($1 / s + 0.5); print }' "$input"
  } >"$work/$n.input"
  args=(--headless --seed "${seed:-1}" --input "$work/$n.input")
  [ "$speed" -gt 1 ] && args+=(--fast-forward-speed "$speed")
  [ -n "$until" ] && args+=(--until $((until / speed + 1)))
  args+=(--dump-state "$work/$n.end.json")
  echo "$input" >"$work/$n.name"
  echo "$game" >"$work/$n.game"
  printf '%s\n' "${args[@]}" >"$work/$n.args"
  for run in $(seq "$runs"); do
    rm -f "$work/log"
    KIVORA_TICK_LOG="$work/log" "$player" "${args[@]}" "$game" >/dev/null 2>&1 || true
    [ -s "$work/log" ] || { echo "measure: $input logged no ticks" >&2; exit 1; }
    # The interval that ends with a present is the tick it shows.
    # (A player from before the game clock was logged gives none: 0.)
    awk -v n="$n" -v run="$run" 'NR > 1 { printf "%d %d %d %.3f\n", n, run, (NF > 1 ? $2 : 0), $1 - last }
      { last = $1 }' "$work/log" >>"$work/ticks"
  done
done

# A tick's figure: its fastest run. Runs of the same input repeat the same
# ticks at the same game times (the seed fixes the game), counted in order.
awk '{ key = $1 " " $3; seen = ++count[$1, $2, $3]; k = key " " seen
       if (!(k in best) || $4 < best[k]) best[k] = $4 }
  END { for (k in best) { split(k, p, " "); print best[k], p[1], p[2] } }' "$work/ticks" |
  sort -k1,1nr >"$work/worst"
total=$(wc -l <"$work/worst")

# What the game was doing at the worst ticks: the same runs again, with a
# state dump at each of those times.
head -n "$worst" "$work/worst" | awk '{ print $2, $3 }' | sort -u >"$work/want"
while read -r num gms; do
  sms=$((gms / speed))
  echo "$sms dump $work/state-$num-$gms.json" >>"$work/$num.dumps"
done <"$work/want"
for f in "$work"/*.dumps; do
  [ -e "$f" ] || continue
  num=$(basename "$f" .dumps)
  sort -n "$f" | cat "$work/$num.input" - | sort -s -n -k1,1 >"$work/$num.dumped"
  mapfile -t args <"$work/$num.args"
  for i in "${!args[@]}"; do
    [ "${args[$i]}" = "$work/$num.input" ] && args[$i]="$work/$num.dumped"
  done
  "$player" "${args[@]}" "$(cat "$work/$num.game")" >/dev/null 2>&1 || true
done

# A few fields of a state dump, on one line.
describe() {
  local f=$1
  [ -s "$f" ] || { echo "(no state)"; return; }
  local screen map battle windows message
  screen=$(grep -m1 -o '"screen_state": *[0-9-]*' "$f" | grep -o '[0-9-]*$' || true)
  map=$(grep -m1 -o '"map": *[0-9-]*' "$f" | grep -o '[0-9-]*$' || true)
  battle=$(grep -m1 -o '"in_battle": *[a-z]*' "$f" | grep -o '[a-z]*$' || true)
  windows=$(grep -c '"slot":' "$f" || true)
  message=$(awk '/"messages": *\[/ { on = 1; next } on && /\]/ { exit }
    on { line = $0 } END { gsub(/^ *"|",? *$/, "", line); print line }' "$f")
  echo "screen ${screen:-?}, map ${map:-?}, battle ${battle:-?}, slots $windows${message:+, last message: $message}"
}

echo "fast-forward x$speed: $total ticks over ${#inputs[@]} inputs, $runs runs each;" \
  "budget $(awk -v s="$speed" 'BEGIN { printf "%.2f", 21 / s }') ms a tick"
for f in "$work"/*.name; do
  num=$(basename "$f" .name)
  end=$(grep -m1 -o '"time_ms": *[0-9]*' "$work/$num.end.json" 2>/dev/null | grep -o '[0-9]*$' || true)
  echo "  $(basename "$(cat "$f")"): the run ended at game time ${end:-?} ms," \
    "$(describe "$work/$num.end.json")"
done
echo "worst ticks (real ms, game ms, input, state):"
head -n "$worst" "$work/worst" | while read -r ms num gms; do
  printf '  %7.3f  %7d  %s  %s\n' "$ms" "$gms" "$(basename "$(cat "$work/$num.name")")" \
    "$(describe "$work/state-$num-$gms.json")"
done
printf 'fast-forward worst tick: %.3f ms\n' "$(head -n 1 "$work/worst" | awk '{ print $1 }')"
