#!/usr/bin/env bash
# The package groups of scripts/install-deps.sh: no package listed twice,
# the tools a player never needs only in the developer group, and `make run`
# asking for playing and building only while `make test` asks for all.
# Usage: deps_test.sh SOURCE_DIR
set -uo pipefail
src=$1
deps=$src/scripts/install-deps.sh
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

all=$(bash "$deps" --list)
dups=$(sort <<<"$all" | uniq -d)
[ -z "$dups" ] || fail "listed twice: $dups"
joined=$(for g in play build dev; do bash "$deps" "$g" --list; done)
[ "$(sort <<<"$joined")" = "$(sort <<<"$all")" ] || fail "the groups do not add up to the whole list"
player=$(bash "$deps" play build --list)
for tool in libgtest-dev libbenchmark-dev clang clang-format clang-tidy jlha-utils ffmpeg xvfb \
  desktop-file-utils appstream man-db; do
  grep -qx "$tool" <<<"$player" && fail "$tool is asked for by playing or building"
  grep -qx "$tool" <<<"$all" || fail "$tool is in no group"
done
for needed in fonts-ipafont-gothic timgm6mb-soundfont libsdl2-dev cmake; do
  grep -qx "$needed" <<<"$player" || fail "$needed is not asked for by playing or building"
done
bash "$deps" nonsense --list >/dev/null 2>&1 && fail "an unknown group is accepted"

# What the make targets ask for (make -n prints the commands without running them).
run=$(make -s -n -C "$src" run 2>/dev/null | grep install-deps)
grep -q 'install-deps.sh play build$' <<<"$run" || fail "make run asks for: $run"
test=$(make -s -n -C "$src" test 2>/dev/null | grep install-deps)
grep -q 'install-deps.sh$' <<<"$test" || fail "make test asks for: $test"
exit $status
