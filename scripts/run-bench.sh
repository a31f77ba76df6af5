#!/usr/bin/env bash
# Runs every benchmark the build made (bench/*_bench), the idle measurement
# in a real window (scripts/measure-idle.sh, without and with music) and the
# fast-forward measurement (scripts/measure-fast-forward.sh), then prints one
# table: each figure, its target and whether it holds. A benchmark program
# that fails (one of its benchmarks did none of the work it measures, or
# could not set up what it measures) fails the run once the others have run;
# so does a figure that could not be measured. A target that is missed is
# shown as "NO" in the table and counted on its last line.
#
#   scripts/run-bench.sh BUILD_DIR
#
# BENCH_IDLE=0 leaves out the idle measurement (it needs Xvfb and xdotool and
# takes about a minute); BENCH_IDLE_SECONDS sets how long each idle run
# measures (default 10).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: run-bench.sh BUILD_DIR}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
found=0
failed=()
for b in "$build_dir"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name"
  if [ "$name" = big_game_bench ]; then
    "$b" | tee "$out/$name.txt" || failed+=("$name")
  else
    "$b" --benchmark_out="$out/$name.json" --benchmark_out_format=json || failed+=("$name")
  fi
done
if [ "$found" = 0 ]; then
  echo "bench: no benchmarks were built (is Google Benchmark installed?)" >&2
  exit 1
fi

if [ "${BENCH_IDLE:-1}" != 0 ]; then
  seconds=${BENCH_IDLE_SECONDS:-10}
  echo "== idle without music"
  bash "$root/scripts/measure-idle.sh" "$build_dir" "$seconds" --soundfont /nonexistent |
    tee "$out/idle-quiet.txt" || true
  echo "== idle with music"
  bash "$root/scripts/measure-idle.sh" "$build_dir" "$seconds" | tee "$out/idle-music.txt" || true
fi
echo "== fast-forward x16"
bash "$root/scripts/measure-fast-forward.sh" "$build_dir" | tee "$out/fast-forward.txt" || true

# ---- the table ------------------------------------------------------------------

# A benchmark's figure from Google Benchmark's JSON: FIELD of the benchmark
# NAME ("real_time" in its own time unit, or a counter), converted to UNIT.
figure() {
  local file=$1 name=$2 field=$3 unit=$4
  [ -f "$file" ] || return 0
  awk -v want="$name" -v field="$field" -v unit="$unit" '
    function val(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
    /"name":/ { name = val($0); tu = ""; v = ""; next }
    name == want && $0 ~ "\"" field "\":" { v = val($0) }
    name == want && /"time_unit":/ { tu = val($0) }
    name == want && /^ *}/ {
      if (v == "") next
      # real_time is in the time unit; counters of time are in seconds.
      s = field == "real_time" ? v * (tu == "ns" ? 1e-9 : tu == "us" ? 1e-6 : tu == "ms" ? 1e-3 : 1) : v
      f = unit == "ms" ? s * 1e3 : unit == "us" ? s * 1e6 : unit == "ns" ? s * 1e9 : s
      printf "%.4g\n", f; exit }' "$file"
}

rows=()   # "figure|value|unit|target|holds"
held=0 missed=0 unknown=0
# row LABEL VALUE UNIT [OP LIMIT]: a figure, judged when a limit is given.
row() {
  local label=$1 value=$2 unit=$3 op=${4:-} limit=${5:-}
  local target="" verdict=""
  if [ -n "$op" ]; then
    target="$op $limit $unit"
    if [ -z "$value" ]; then
      verdict="not measured"
      unknown=$((unknown + 1))
    elif awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN { exit !(op == "<" ? v < l : v <= l) }'; then
      verdict="yes"
      held=$((held + 1))
    else
      verdict="NO"
      missed=$((missed + 1))
    fi
  fi
  rows+=("$label|${value:-?}|$unit|$target|$verdict")
}

j=$out
row "field tick, 50 walking characters" "$(figure "$j/field_bench.json" BM_FieldTick real_time us)" us "<=" 20
row "battle frame (a seeded round)" "$(figure "$j/battle_bench.json" BM_BattleRound time_per_frame ms)" ms "<=" 21
for m in Cinepak Video1 Raw8 CinepakScaled; do
  row "movie frame, $m" "$(figure "$j/movie_bench.json" "$m" per_frame ms)" ms "<=" 21
done
row "present, whole picture changed" "$(figure "$j/present_bench.json" BM_PresentWholeChange real_time ms)" ms "<=" 21
row "present, unchanged picture" "$(figure "$j/present_bench.json" BM_PresentUnchangedFrame real_time us)" us
row "present, a dirty strip" "$(figure "$j/present_bench.json" BM_PresentDirtyStrip real_time us)" us
row "compose the whole picture" "$(figure "$j/present_bench.json" BM_ComposeWholeFrame real_time us)" us
for a in MixEffects/1 MixEffects/4 MixMidiMusic; do
  row "audio block, $a" "$(figure "$j/audio_bench.json" "$a" real_time us)" us
done

# Big games: the rows of the table big_game_bench prints (maps, side, cells,
# file MB, load ms, enter ms, peak MB); the first four grow the number of
# maps, the last three (499 maps) their size.
big="$out/big_game_bench.txt"
if [ -f "$big" ]; then
  awk 'NF == 7 && $1 ~ /^[0-9]+$/' "$big" >"$out/big-rows"
  peak=$(awk 'END { print $7 }' "$out/big-rows")
  enter=$(awk 'BEGIN { m = "" } { if (m == "" || $6 > m) m = $6 } END { print m }' "$out/big-rows")
  row "big game: peak memory at the largest shape" "$peak" MB "<" 100
  row "big game: entering the busiest map (worst shape)" "$enter" ms "<" 21
  # Linear growth: a straight line fitted (least squares) through the points
  # of a series against its number of cells; growth counts as linear when
  # every point lies within 25 % of the line, or within SLACK (timing noise of
  # a few milliseconds, a few megabytes of allocator rounding).
  linear() {
    local first=$1 last=$2 col=$3 slack=$4
    awk -v a="$first" -v b="$last" -v c="$col" -v slack="$slack" '
      NR >= a && NR <= b { n++; x[n] = $3 / 1e6; y[n] = $c; sx += x[n]; sy += y[n]
                           sxx += x[n] * x[n]; sxy += x[n] * y[n] }
      END {
        if (n < 3) { print "?"; exit }
        k = (n * sxy - sx * sy) / (n * sxx - sx * sx); z = (sy - k * sx) / n
        worst = 0
        for (i = 1; i <= n; i++) {
          off = y[i] - (z + k * x[i]); if (off < 0) off = -off
          lim = 0.25 * y[i]; if (lim < slack) lim = slack
          if (off / lim > worst) worst = off / lim
        }
        printf "%.2f\n", worst }' "$out/big-rows"
  }
  row "big game: load time against maps (worst point / allowed)" "$(linear 1 4 5 2)" "" "<=" 1
  row "big game: load time against cells (worst point / allowed)" "$(linear 5 7 5 2)" "" "<=" 1
  row "big game: memory against cells (worst point / allowed)" "$(linear 5 7 7 4)" "" "<=" 1
  row "big game: load, 499 maps of 256x256" "$(awk 'END { print $5 }' "$out/big-rows")" ms
  title=$(sed -n 's/^player to the title.*: \([0-9.]*\) ms wall.*/\1/p' "$big")
  row "big game: the player to its title (499 maps of 128x128)" "$title" ms
else
  row "big game: peak memory at the largest shape" "" MB "<" 100
fi

if [ "${BENCH_IDLE:-1}" != 0 ]; then
  cpu() { sed -n 's/^cpu: \([0-9.]*\) %.*/\1/p' "$1" 2>/dev/null; }
  row "idle on the field, no music" "$(cpu "$out/idle-quiet.txt")" % "<=" 1.0
  row "idle on the field, MIDI music" "$(cpu "$out/idle-music.txt")" % "<=" 2.5
fi
ff=$(sed -n 's/^fast-forward worst tick: \([0-9.]*\) ms/\1/p' "$out/fast-forward.txt")
row "fast-forward x16: worst tick of the demo's runs" "$ff" ms "<=" 1.31

echo
echo "== summary"
printf '%-60s %10s %-3s %-12s %s\n' "figure" "value" "" "target" "holds"
for r in "${rows[@]}"; do
  IFS='|' read -r label value unit target verdict <<<"$r"
  printf '%-60s %10s %-3s %-12s %s\n' "$label" "$value" "$unit" "$target" "$verdict"
done
echo "targets: $held hold, $missed missed, $unknown not measured"

if [ "$unknown" -ne 0 ]; then failed+=("figures not measured"); fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "bench: failed: ${failed[*]}" >&2
  exit 1
fi
