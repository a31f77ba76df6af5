#!/usr/bin/env bash
# Runs every benchmark the build made (bench/*_bench). A benchmark program
# that fails (one of its benchmarks did none of the work it measures, or
# could not set up what it measures) fails the run once the others have run.
set -euo pipefail
build_dir=${1:?usage: run-bench.sh BUILD_DIR}
found=0
failed=()
for b in "$build_dir"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" || failed+=("$(basename "$b")")
done
if [ "$found" = 0 ]; then
  echo "bench: no benchmarks were built (is Google Benchmark installed?)" >&2
  exit 1
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "bench: failed: ${failed[*]}" >&2
  exit 1
fi
