#!/usr/bin/env bash
# Records the demo's playthrough checkpoints anew
# (tests/e2e/playthrough/expected) from the current build and shows what
# changed. Run it only when a change of the recorded states is intended (the
# demo or a game rule changed), and read the differences before committing.
# Usage: scripts/record-playthrough.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target e2e_playthrough_test kivora demo-game >/dev/null
KIVORA_RECORD_PLAYTHROUGH=1 "$build/tests/e2e/playthrough/e2e_playthrough_test" >/dev/null
cd "$root"
git add -N tests/e2e/playthrough/expected
if git diff --quiet -- tests/e2e/playthrough/expected; then
  echo "playthrough: nothing changed"
else
  git diff --stat -- tests/e2e/playthrough/expected
  git diff -U2 -- tests/e2e/playthrough/expected
fi
