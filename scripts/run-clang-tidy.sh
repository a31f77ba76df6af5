#!/bin/sh
# Runs clang-tidy (checks from the top .clang-tidy) over .cpp files, in
# parallel, and exits non-zero if it reports anything.
#
#   scripts/run-clang-tidy.sh [BUILD_DIR] [PATHS...]
#
# BUILD_DIR    a configured build with compile_commands.json (default: build;
#              `cmake --preset default` writes it).
# PATHS        .cpp files or folders to check. Without them: the .cpp files
#              changed since the merge base with main (or origin/main),
#              committed or not.
#
# Both are taken from the top of the repository. Files the build does not
# compile are skipped with a note. CLANG_TIDY picks the binary (default:
# clang-tidy; the checks are tuned for version 14), JOBS the parallelism
# (default: nproc). Slow, so not part of the test suite: run it before
# pushing.
#
# Exit status: 0 clean, 1 findings or a file that failed to parse, 2 usage.
set -eu

cd "$(dirname "$0")/.."

build=build
if [ $# -gt 0 ] && [ -d "$1" ] &&
    { [ -f "$1/compile_commands.json" ] || [ -f "$1/CMakeCache.txt" ]; }; then
    build=$1
    shift
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "run-clang-tidy: no $build/compile_commands.json;" \
        "run 'cmake --preset default' first" >&2
    exit 2
fi

tidy=${CLANG_TIDY:-clang-tidy}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
    for path in "$@"; do
        if [ ! -e "$path" ]; then
            echo "run-clang-tidy: no such file or folder: $path" >&2
            exit 2
        fi
    done
    git ls-files -z -- "$@" | tr '\0' '\n' | grep '\.cpp$' >"$work/files" || true
else
    base=$(git merge-base HEAD main 2>/dev/null || git merge-base HEAD origin/main) || {
        echo "run-clang-tidy: no main branch to compare with; name the files" >&2
        exit 2
    }
    { git diff -z --name-only --diff-filter=d "$base" -- '*.cpp'
      git ls-files -z --others --exclude-standard -- '*.cpp'; } |
        tr '\0' '\n' | sort -u >"$work/files"
fi

# Only what the build compiles has the flags clang-tidy needs.
: >"$work/checked"
while IFS= read -r file; do
    if grep -qF "\"file\": \"$PWD/$file\"" "$build/compile_commands.json" ||
        grep -qF "\"file\": \"$file\"" "$build/compile_commands.json"; then
        echo "$file" >>"$work/checked"
    else
        echo "run-clang-tidy: not in $build's build, skipped: $file" >&2
    fi
done <"$work/files"

count=$(wc -l <"$work/checked")
if [ "$count" -eq 0 ]; then
    echo "run-clang-tidy: no .cpp files to check"
    exit 0
fi
echo "run-clang-tidy: $count files, $jobs at a time"

# One log a file, printed whole at the end so parallel output stays readable.
export tidy build work
status=0
tr '\n' '\0' <"$work/checked" | xargs -0 -n 1 -P "$jobs" sh -c '
    log="$work/$(echo "$1" | tr / _).log"
    "$tidy" -p "$build" --quiet --warnings-as-errors="*" "$1" >"$log" 2>&1 ||
        { echo "$1" >>"$work/failed"; }
' sh || status=1

if [ -s "$work/failed" ] || [ "$status" -ne 0 ]; then
    for log in "$work"/*.log; do
        # Drop the "N warnings generated." chatter of clean files.
        grep -v ' warnings\? \(and [0-9]* errors\? \)\?generated\.$' "$log" || true
    done
    failed=$(sort -u "$work/failed" 2>/dev/null | wc -l)
    echo "run-clang-tidy: findings in $failed of $count files" >&2
    exit 1
fi
echo "run-clang-tidy: clean"
