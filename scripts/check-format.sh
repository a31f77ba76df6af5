#!/usr/bin/env bash
# Fails when a tracked C++ source file is not in the project's clang-format
# style (.clang-format at the top). `clang-format -i FILE` mends one.
# Usage: check-format.sh [ROOT]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)"
  exit 1
fi
if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find game platform setup tools tests bench fuzz demo \
    -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>"${TMPDIR:-/tmp}/check-format.$$"; then
  grep -E '^[^ ].*(warning|error):' "${TMPDIR:-/tmp}/check-format.$$" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /'
  rm -f "${TMPDIR:-/tmp}/check-format.$$"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/check-format.$$"
echo "format: ok (${#files[@]} files)"
