#!/usr/bin/env bash
# Records the whole-state regressions anew (tests/e2e/golden/expected) from
# the current build and shows what changed. Run it only when a change of the
# recorded state is intended, and read the differences before committing.
# Usage: scripts/record-golden.sh [BUILD_DIR] [CASE_FILTER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
filter=${2:-*}
cmake --build "$build" --target e2e_golden_test kivora kivora-pack demo-game >/dev/null
KIVORA_RECORD_GOLDEN=1 "$build/tests/e2e/e2e_golden_test" --gtest_filter="Demo/Golden.StateDumpMatches/$filter" >/dev/null
cd "$root"
git add -N tests/e2e/golden/expected
if git diff --quiet -- tests/e2e/golden/expected; then
  echo "golden: nothing changed"
else
  git diff --stat -- tests/e2e/golden/expected
  git diff -U2 -- tests/e2e/golden/expected
fi
