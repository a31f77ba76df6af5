#!/usr/bin/env bash
# Runs every benchmark the build made (bench/*_bench).
set -euo pipefail
build_dir=$1
found=0
for b in "$build_dir"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
if [ "$found" = 0 ]; then
  echo "bench: no benchmarks were built (is Google Benchmark installed?)" >&2
  exit 1
fi
