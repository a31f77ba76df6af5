#!/usr/bin/env bash
# Checks the layering of the code:
#  1. desktop library headers only inside the platform layer's implementation
#     folders;
#  2. outside platform/ and tests/, only the platform's public headers
#     (platform/*.h), never its internals or its back ends;
#  3. game folders include only their own folder and the folders below them;
#  4. game code makes no direct OS calls: files, folders, the clock and the
#     environment go through the platform.
# Usage: check-boundary.sh [ROOT]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
status=0

sources() {  # the C++ files under the given folders, relative to the root
  find "$@" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) \
    2>/dev/null | sed 's#^\./##' | grep -Ev '^(build[^/]*)/' | sort
}

fail() {
  echo "$1"
  printf '%s\n' "$2" | sed 's/^/  /'
  status=1
}

# 1. Desktop libraries.
pattern='#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/|ft2build|freetype|fluidsynth|libav|libsw|archive\.h|archive_entry\.h|fontconfig|png\.h|iconv\.h|alsa/)'
allowed='^platform/(core|window|text|backends|audio|media|archive|settings)/'
bad=$(sources . | grep -Ev '^(tests|fuzz)/' | xargs -r grep -EHn "$pattern" | grep -Ev "$allowed" || true)
[ -n "$bad" ] && fail "Desktop library headers included outside the platform layer:" "$bad"

# 2. Platform internals (tests and benchmarks may look inside).
bad=$(sources game setup tools demo | xargs -r grep -EHn \
  '#[[:space:]]*include[[:space:]]*"platform/[A-Za-z0-9_]+/' || true)
[ -n "$bad" ] && fail "Platform internals or back ends included outside platform/ (use platform/*.h):" "$bad"

# 3. Folder order: a folder may include itself and lower ranks only.
rank() {
  case "$1" in
    data | common) echo 1 ;;
    state) echo 2 ;;
    graphics) echo 3 ;;
    audio) echo 4 ;;
    ui) echo 5 ;;
    field) echo 6 ;;
    events | battle) echo 7 ;;
    menu) echo 8 ;;
    app) echo 9 ;;
    *) echo 0 ;;
  esac
}
order=""
for file in $(sources game); do
  from=$(echo "$file" | cut -d/ -f2)
  fr=$(rank "$from")
  while IFS=: read -r line target; do
    [ -z "$target" ] && continue
    tr_=$(rank "$target")
    if [ "$target" != "$from" ] && { [ "$tr_" -ge "$fr" ] || [ "$tr_" -eq 0 ]; }; then
      order+="$file:$line: game/$from includes game/$target"$'\n'
    fi
  done < <(grep -En '#[[:space:]]*include[[:space:]]*"game/' "$file" |
    sed -E 's#^([0-9]+):.*"game/([A-Za-z0-9_]+)/.*#\1:\2#')
done
[ -n "$order" ] && fail "Includes against the folder order (data, common < state < graphics < audio < ui < field < events, battle < menu < app):" "${order%$'\n'}"

# 4. Direct OS calls in game code.
os='\b(chdir|fopen|freopen|opendir|readdir|unlink|rmdir|mkdir|getenv|setenv|system|popen|getcwd)[[:space:]]*\(|\bstat[[:space:]]*\(|struct[[:space:]]+stat\b|std::filesystem|std::(i|o)?fstream|system_clock|\blocaltime|<(unistd|dirent|fcntl)\.h>|<sys/|<filesystem>|<fstream>'
bad=$(sources game | xargs -r grep -EHn "$os" | grep -Ev ':[0-9]+:[[:space:]]*//' || true)
[ -n "$bad" ] && fail "Direct OS calls in game code (ask the platform):" "$bad"

[ "$status" -eq 0 ] && echo "platform boundary: ok"
exit "$status"
