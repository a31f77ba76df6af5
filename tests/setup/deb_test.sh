#!/usr/bin/env bash
# The Debian package CPack makes of the tree (what `make deb` builds): its
# control fields, a Depends that covers every library the programs load and
# the fonts and SoundFont they need at run time, and its contents. lintian
# judges it too where it is installed.
# Usage: deb_test.sh CPACK BUILD_DIR
set -uo pipefail
cpack_cmd=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

if ! "$cpack_cmd" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  fail "cpack failed"
  exit 1
fi
deb=$(ls "$tmp"/out/kivora_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || {
  fail "no kivora_*.deb"
  exit 1
}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kivora ] || fail "Package is $(field Package)"
[ "$(field Section)" = misc ] || fail "Section is $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ -n "$(field Version)" ] || fail "no Version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Read whole before matching: grep -q ending the pipe early would make
# dpkg-deb fail on a closed pipe, and pipefail report that.
info=$(dpkg-deb --info "$deb")
grep -q '^ Description: ' <<<"$info" || fail "no Description"

depends=$(field Depends)
# Every name of a package in Depends, alternatives included.
names=" $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g' | tr '\n' ' ') "
for wanted in fonts-ipafont-gothic timgm6mb-soundfont fluid-soundfont-gm; do
  [[ "$names" == *" $wanted "* ]] || fail "Depends lacks $wanted: $depends"
done
grep -q 'timgm6mb-soundfont | fluid-soundfont-gm' <<<"$depends" ||
  fail "either SoundFont should do: $depends"

# Each library a program needs comes from a package in Depends.
dpkg-deb -x "$deb" "$tmp/root"
for prog in kivora kivora-setup kivora-pack kivora-dump; do
  bin=$tmp/root/usr/bin/$prog
  [ -x "$bin" ] || {
    fail "no /usr/bin/$prog"
    continue
  }
  for lib in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # The file the loader takes, as dpkg knows it (with or without /usr).
    where=$(ldd "$bin" | awk -v lib="$lib" '$1 == lib {print $3}')
    package=
    for path in "$where" "$(readlink -f "$where")" "/usr$where" "${where#/usr}"; do
      [ -n "$path" ] || continue
      owners=$(dpkg -S "$path" 2>/dev/null) || owners=""
      package=$(head -1 <<<"$owners" | cut -d: -f1)
      [ -n "$package" ] && break
    done
    [ -n "$package" ] || {
      fail "$prog needs $lib, which no package holds"
      continue
    }
    [[ "$names" == *" $package "* ]] || fail "$prog needs $lib from $package, not in Depends"
  done
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/kivora ./usr/bin/kivora-setup ./usr/bin/kivora-pack ./usr/bin/kivora-dump \
  ./usr/share/man/man6/kivora.6.gz ./usr/share/man/man6/kivora-setup.6.gz \
  ./usr/share/man/man1/kivora-pack.1.gz ./usr/share/man/man1/kivora-dump.1.gz \
  ./usr/share/applications/org.kivora.Kivora.desktop \
  ./usr/share/metainfo/org.kivora.Kivora.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/kivora.png ./usr/share/icons/hicolor/256x256/apps/kivora.png \
  ./usr/share/doc/kivora/copyright ./usr/share/doc/kivora/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing of the build or the tests goes in.
grep -E 'test|bench|fuzz|\.a$|/include/' <<<"$contents" && fail "the package holds build files"
# Binaries are stripped.
for prog in kivora kivora-setup; do
  sections=$(readelf -S "$tmp/root/usr/bin/$prog")
  grep -q '\.debug_info' <<<"$sections" && fail "$prog is not stripped"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fail "lintian"
fi
exit $status
