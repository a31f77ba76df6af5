#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, and what a desktop makes of it:
# the four programs, a man page for each that renders without warnings and
# names every option its program's --help lists, the desktop entry and the
# AppStream metainfo as their validators see them, the icon in every hicolor
# size, the documents, and a game installed by the installed kivora-setup
# whose menu entry starts the installed player.
# Usage: install_test.sh CMAKE BUILD_DIR
set -uo pipefail
cmake_cmd=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

p=$tmp/prefix
if ! "$cmake_cmd" --install "$build" --prefix "$p" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  fail "cmake --install failed"
  exit 1
fi

declare -A section=([kivora]=6 [kivora-setup]=6 [kivora-pack]=1 [kivora-dump]=1)
for prog in kivora kivora-setup kivora-pack kivora-dump; do
  [ -x "$p/bin/$prog" ] || fail "$prog is not installed in bin"
  page=$p/share/man/man${section[$prog]}/$prog.${section[$prog]}.gz
  if [ ! -f "$page" ]; then
    fail "no man page for $prog"
    continue
  fi
  warnings=$(MANWIDTH=200 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$prog.${section[$prog]}: $warnings"
  text=$(MANWIDTH=200 man --nh --nj -l "$page" 2>/dev/null)
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT EXAMPLES; do
    grep -qx "$heading" <<<"$text" || fail "$prog.${section[$prog]} has no $heading section"
  done
  grep -q "Kivora [0-9]" <<<"$text" || fail "$prog.${section[$prog]} carries no version"
  # Every option of the program's own usage text is in its page.
  for option in $("$p/bin/$prog" --help 2>&1 | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "$prog.${section[$prog]} does not describe $option"
  done
done

desktop=$p/share/applications/org.kivora.Kivora.desktop
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  grep -qx 'Exec=kivora' "$desktop" || fail "the desktop entry does not start kivora"
  grep -qx 'Icon=kivora' "$desktop" || fail "the desktop entry does not show the icon"
else
  fail "no desktop entry"
fi

metainfo=$p/share/metainfo/org.kivora.Kivora.metainfo.xml
if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
else
  fail "no metainfo"
fi

# The icon in each size, as a PNG of that size.
for size in 16 24 32 48 64 128 256; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/kivora.png
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "${size}x${size} icon is not a PNG"
  dims=$(od -An -j16 -N8 -tu1 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "${size}x${size} icon is $dims"
done

for doc in README.md copyright changelog.gz; do
  [ -f "$p/share/doc/kivora/$doc" ] || fail "no $doc in share/doc/kivora"
done

# The installed kivora-setup makes a menu entry that starts the installed
# player by its full path, whatever $PATH holds.
mkdir -p "$tmp/medium" "$tmp/home"
printf 'project' >"$tmp/medium/GAME.RPG"
if HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
  TMPDIR=$tmp PATH=/usr/bin:/bin "$p/bin/kivora-setup" --batch --source "$tmp/medium" \
  >"$tmp/setup.log" 2>&1; then
  entry=$(ls "$tmp"/home/data/applications/kivora-*.desktop 2>/dev/null | head -1)
  if [ -n "$entry" ]; then
    grep -qxF "Exec=\"$p/bin/kivora\" \"$tmp/home/data/Kivora/GAME/\"" "$entry" ||
      fail "the game's menu entry does not start the installed player: $(grep Exec= "$entry")"
  else
    fail "the installed kivora-setup made no menu entry"
  fi
else
  cat "$tmp/setup.log" >&2
  fail "the installed kivora-setup failed"
fi

exit $status
