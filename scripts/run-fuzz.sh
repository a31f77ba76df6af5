#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a given time each:
#   scripts/run-fuzz.sh BUILD_DIR SECONDS [TARGET...]
# Each target starts from its seeds (fuzz/corpus/<name>) and keeps what it
# finds in BUILD_DIR/fuzz-corpus/<name>; its largest input is the max_len of
# fuzz/<target>.options. A crash leaves its input in BUILD_DIR/fuzz-crashes/
# and the script ends with status 1 after the other targets have run. Leak
# reports are filtered by tests/lsan.supp, as in the tests.
set -euo pipefail

build=${1:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do
    [ -x "$program" ] && [ -f "$program" ] && targets+=("$(basename "$program")")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets in $build/fuzz (configure with the fuzz preset)" >&2
  exit 2
fi

# The system libraries' own leaks (fontconfig's configuration, loaded by the
# targets that draw text) are suppressed as in the test presets; options the
# caller set come after ours and win.
export LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mkdir -p "$build/fuzz-crashes"
failed=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  program="$build/fuzz/$target"
  if [ ! -x "$program" ]; then
    echo "run-fuzz: $program is not built" >&2
    failed+=("$target")
    continue
  fi
  max_len=$(sed -n 's/^max_len *= *\([0-9]*\).*/\1/p' "$source_dir/fuzz/$target.options" 2>/dev/null || true)
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$source_dir/fuzz/corpus/$name" ] && seeds=("$source_dir/fuzz/corpus/$name")
  echo "== $target: ${seconds}s, max_len ${max_len:-default}"
  if ! "$program" ${max_len:+-max_len=$max_len} -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-crashes/$target-" "$corpus" "${seeds[@]}"; then
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzz: failed: ${failed[*]} (inputs in $build/fuzz-crashes)" >&2
  exit 1
fi
echo "run-fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding"
