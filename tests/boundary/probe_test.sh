#!/usr/bin/env bash
# The layering check refuses each kind of probe file, and passes a clean tree.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case name | file | contents | expected exit status
check() {
  local name=$1 file=$2 body=$3 want=$4
  rm -rf "$work/tree"
  mkdir -p "$work/tree/game/field" "$work/tree/game/ui" "$work/tree/platform"
  printf '#include "game/ui/Toolkit.h"\n#include "platform/Files.h"\n' >"$work/tree/game/field/Ok.cpp"
  if [ -n "$file" ]; then
    mkdir -p "$work/tree/$(dirname "$file")"
    printf '%b\n' "$body" >"$work/tree/$file"
  fi
  bash "$script" "$work/tree" >"$work/out" 2>&1
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: exit $got, expected $want"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check "a clean tree passes" "" "" 0
check "chdir in game code" game/field/Probe.cpp 'void F() { chdir("/"); }' 1
check "a back-end header in game code" game/ui/Probe.cpp '#include "platform/backends/sdl/SdlBackend.h"' 1
check "a platform internal in a tool" tools/pack/Probe.cpp '#include "platform/core/Json.h"' 1
check "SDL in game code" game/ui/Probe.cpp '#include <SDL2/SDL.h>' 1
check "a lower folder including a higher one" game/ui/Probe.cpp '#include "game/field/Field.h"' 1
check "the system clock in game code" game/app/Probe.cpp 'auto t = std::chrono::system_clock::now();' 1
check "getenv in game code" game/state/Probe.cpp 'const char* h = getenv("HOME");' 1
check "a mention in a comment is no call" game/field/Probe.cpp '// we never chdir( here' 0
check "tests may look inside the platform" tests/x/Probe.cpp '#include "platform/backends/sdl/SdlBackend.h"' 0

echo "$((10 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
