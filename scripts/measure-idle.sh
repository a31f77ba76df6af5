#!/usr/bin/env bash
# Measures the player standing still on the field of the demo game in a real
# window under Xvfb: the CPU it uses over 10 seconds and the intervals of its
# ticks (mean and 99th percentile).
#
#   scripts/measure-idle.sh BUILD_DIR [SECONDS [PLAYER OPTIONS...]]
#
# e.g. "scripts/measure-idle.sh build 10 --soundfont /nonexistent" measures
# without MIDI synthesis.
#
# Needs xvfb-run and xdotool. The player logs the time of every present with
# KIVORA_TICK_LOG; each tick presents once.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  shift
  player=$1 demo=$2 seconds=$3 ticklog=$4
  shift 4
  KIVORA_TICK_LOG="$ticklog" SDL_AUDIODRIVER=dummy "$player" --window --scale 1 "$@" "$demo" \
    >/dev/null 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  press() {
    # Keys go to the focused window; there is no window manager to focus it.
    local wid
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    if [ -n "$wid" ]; then xdotool windowfocus --sync "$wid" 2>/dev/null || true; fi
    xdotool key "$1"
  }
  # Past the title picture, the title menu's first choice ("start") and the
  # two pictures of the opening story to the field (where the two presses
  # after the start find nothing to answer when a game has no such pictures).
  sleep 8
  press Return
  sleep 2
  press Return
  sleep 1
  press Return
  sleep 1
  press Return
  sleep 4
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "measure: the player ended before the field was reached" >&2
    exit 1
  fi
  # CPU time from the scheduler's own accounting, in nanoseconds per thread
  # (/proc/PID/stat counts in 10 ms steps: 0.1 % over 10 seconds, as coarse
  # as the figure itself). Per thread: "name nanoseconds".
  threads() {
    for t in /proc/"$pid"/task/*; do
      name=$(cat "$t/comm" 2>/dev/null) || continue
      ns=$(awk '{ print $1 }' "$t/schedstat" 2>/dev/null) || continue
      # The GL driver's worker threads (llvmpipe-0, -1, ...) counted together.
      echo "${name%-[0-9]*} $ns"
    done
  }
  lines() { wc -l <"$ticklog"; }
  before=$(mktemp)
  n0=$(lines); t0=$(date +%s%N); threads >"$before"
  sleep "$seconds"
  after=$(threads); n1=$(lines); t1=$(date +%s%N)
  echo "$after" | awk -v t0="$t0" -v t1="$t1" '
    FNR == NR { was[$1] += $2; next }
    { now[$1] += $2 }
    END {
      wall = (t1 - t0) / 1e9
      for (n in now) { d = now[n] - was[n]; if (d > 0) { total += d; part[n] = d } }
      printf "cpu: %.2f %% of one core over %.1f s\n", total / 1e9 / wall * 100, wall
      for (n in part) printf "  %-16s %.2f %%\n", n, part[n] / 1e9 / wall * 100 }' "$before" - |
    { read -r first; echo "$first"; sort -k2 -nr; }
  rm -f "$before"
  # The intervals between the presents inside the measured span.
  sed -n "$((n0 + 1)),${n1}p" "$ticklog" |
    awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n |
    awk '{ v[NR] = $1; sum += $1 }
      END {
        if (NR == 0) { print "ticks: none logged"; exit 1 }
        i = int(NR * 0.99 + 0.999999); if (i > NR) i = NR
        printf "ticks: %d intervals, mean %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
               NR, sum / NR, v[i], v[NR] }'
  exit 0
fi

build_dir=${1:?usage: measure-idle.sh BUILD_DIR [SECONDS [PLAYER OPTIONS...]]}
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
player="$build_dir/game/app/kivora"
demo="$build_dir/demo-game"
[ -x "$player" ] || { echo "measure: $player was not built" >&2; exit 1; }
[ -d "$demo" ] || { echo "measure: the demo game was not compiled into $demo" >&2; exit 1; }
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
ticklog=$(mktemp)
trap 'rm -f "$ticklog"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$(realpath "$player")" "$(realpath "$demo")" \
  "$seconds" "$ticklog" "$@"
