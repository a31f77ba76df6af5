#!/usr/bin/env bash
# Fails when a desktop library header is included outside the platform layer's
# implementation folders. Game, setup and tool code reach the machine only
# through platform/*.h.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
pattern='#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/|ft2build|freetype|fluidsynth|libav|libsw|archive\.h|archive_entry\.h|fontconfig|png\.h|iconv\.h|alsa/)'
allowed='^platform/(core|window|text|backends|audio|media|archive)/'
bad=$(grep -rEn "$pattern" --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc' . \
  | sed 's#^\./##' | grep -Ev "$allowed" | grep -Ev '^(tests|build[^/]*|fuzz)/' || true)
# The public platform headers must not leak them either.
if [ -n "$bad" ]; then
  echo "Desktop library headers included outside the platform layer:"
  echo "$bad"
  exit 1
fi
echo "platform boundary: ok"
