#!/usr/bin/env bash
# The player's own texts in the player's language: a box of the player and a
# page line of the installer, in Japanese and in English, chosen by the
# `language` setting and by the desktop's LANG; the command-line messages of
# both programs, written in English, the other way round. Headless runs read nothing of
# the desktop. The real-window half needs xvfb-run and xdotool.
#   language_test.sh KIVORA KIVORA_PACK KIVORA_SETUP DEMO_SOURCE
set -u
kivora=$1 pack=$2 setup=$3 demo=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # what, file, expected text
  if grep -qF "$3" "$2"; then echo "ok: $1"; else echo "FAIL: $1: no \"$3\" in $2:"; cat "$2"; fail=1; fi
}
ja='スタート地点のマップがありません'
en='The map of the starting place does not exist.'

# A game whose start map is missing: the player says so in a box after the title.
cp -r "$demo" "$work/src"
sed -i 's/^start .*/start 77 1 1/' "$work/src/game.txt"
"$pack" "$work/src" "$work/game" >/dev/null 2>&1 || { echo "FAIL: the game does not compile"; exit 1; }
printf '8000 key Enter\n9500 key Enter\n11000 key Enter\n' >"$work/keys.txt"
headless() {  # out, LANG, options...
  local out=$1 lang=$2
  shift 2
  LANG=$lang "$kivora" --headless "$@" --input "$work/keys.txt" --until 20000 \
    --dump-state "$out" "$work/game" >/dev/null 2>&1
}
headless "$work/h-default.json" en_US.UTF-8
check "a headless run keeps the texts as written whatever LANG says" "$work/h-default.json" "$ja"
headless "$work/h-en.json" ja_JP.UTF-8 --language en
check "--language en gives the English box" "$work/h-en.json" "$en"

# The installer in a terminal, in a folder without game data.
mkdir -p "$work/empty"
(cd "$work/empty" && LANG=en_US.UTF-8 "$setup" --batch --dest "$work/d1" >"$work/s-en.txt" 2>&1)
check "kivora-setup --batch under LANG=en_US.UTF-8" "$work/s-en.txt" "The data files were not found."
(cd "$work/empty" && LANG=ja_JP.UTF-8 "$setup" --batch --dest "$work/d2" >"$work/s-ja.txt" 2>&1)
check "kivora-setup --batch under LANG=ja_JP.UTF-8" "$work/s-ja.txt" "データファイルが見つかりません。"

# Command-line messages, written in English: Japanese under a Japanese
# desktop or setting, as written under English, C and headless runs. A
# settings file with a bad line, and a log file that cannot be written (which
# ends the run before any window opens).
mkdir -p "$work/cfg/Kivora" "$work/cfg-ja/Kivora"
printf 'scale = 99\n' >"$work/cfg/Kivora/kivora.ini"
printf 'language = ja\nscale = 99\n' >"$work/cfg-ja/Kivora/kivora.ini"
message() {  # what, config, LANG, expected, program and arguments...
  local what=$1 cfg=$2 lang=$3 expected=$4
  shift 4
  (cd "$work/empty" && LANG=$lang XDG_CONFIG_HOME=$work/$cfg "$@" >"$work/m.txt" 2>&1)
  check "$what under LANG=$lang" "$work/m.txt" "$expected"
}
log=$work/no/such/folder/kivora.log
for lang in ja_JP.UTF-8 en_US.UTF-8 C.UTF-8; do
  case $lang in
    ja*) option='--bogus というオプションはありません' line='kivora.ini の 1 行目: scale は 1 から 16 の数で指定してください'
         log_error="ログファイル $log を書き込めません" ;;
    *) option='unknown option --bogus' line='kivora.ini line 1: scale needs a number from 1 to 16'
       log_error="cannot write the log file $log" ;;
  esac
  message "an unknown option" cfg "$lang" "kivora: $option" "$kivora" --bogus
  message "kivora-setup's unknown option" cfg "$lang" "kivora-setup: $option" "$setup" --bogus
  message "a settings file's bad line" cfg "$lang" "kivora: $line" "$kivora" --log "$log" "$work/game"
  message "a log file that cannot be written" cfg "$lang" "kivora: $log_error" \
    "$kivora" --log "$log" "$work/game"
done
message "the settings file's language = ja" cfg-ja en_US.UTF-8 \
  "kivora: --bogus というオプションはありません" "$kivora" --bogus
message "--language en over the settings file" cfg-ja ja_JP.UTF-8 \
  "kivora: kivora.ini line 2: scale needs a number from 1 to 16" \
  "$kivora" --language en --log "$log" "$work/game"
message "--language ja in a headless run" cfg en_US.UTF-8 \
  "kivora: --bogus というオプションはありません" "$kivora" --headless --language ja --bogus
message "a headless run keeps the messages as written" cfg ja_JP.UTF-8 \
  "kivora: unknown option --bogus" "$kivora" --headless --bogus

# The --help texts: each description in the player's language, the options
# as they are typed, the descriptions in one column and no line wider than a
# terminal (a full-width character takes two columns).
help_widths() {  # file: fails when a line is over 80 columns or a description out of column
  python3 - "$1" <<'PY'
import sys, unicodedata
def width(s):
    return sum(2 if unicodedata.east_asian_width(c) in 'WF' else 1 for c in s)
bad = 0
for line in open(sys.argv[1], encoding='utf-8').read().splitlines():
    if width(line) > 80:
        print('too wide:', line); bad = 1
    if line.startswith('  --'):
        name, _, rest = line[2:].partition('  ')
        at = 2 + len(name) + len(rest) - len(rest.lstrip(' ')) + 2
        if rest.strip() and len(name) < 18 and at not in (21, 22):
            print('out of column:', line); bad = 1
sys.exit(bad)
PY
}
for lang in ja_JP.UTF-8 C.UTF-8; do
  case $lang in
    ja*) k_line='  --window            ウィンドウで始める' s_line='  --batch            端末で動かす' ;;
    *) k_line='  --window            start in a window' s_line='  --batch            run in the terminal' ;;
  esac
  message "kivora --help" cfg "$lang" "$k_line" "$kivora" --help
  if help_widths "$work/m.txt"; then echo "ok: kivora --help fits under LANG=$lang"; else fail=1; fi
  message "kivora --help's platform options" cfg "$lang" "${k_line%%--window*}--seed N" "$kivora" --help
  message "kivora-setup --help" cfg "$lang" "$s_line" "$setup" --help
  if help_widths "$work/m.txt"; then echo "ok: kivora-setup --help fits under LANG=$lang"; else fail=1; fi
done
message "kivora --help's settings paragraph" cfg ja_JP.UTF-8 "設定は次のファイルから読みます" \
  "$kivora" --help
message "kivora --help under language = ja" cfg-ja en_US.UTF-8 "使い方: kivora [GAME_FOLDER]" \
  "$kivora" --help
message "kivora --language en --help" cfg-ja ja_JP.UTF-8 "Usage: kivora [GAME_FOLDER]" \
  "$kivora" --language en --help
message "kivora-setup --help's platform options" cfg ja_JP.UTF-8 "  --seed N            乱数の種" \
  "$setup" --help

# The player in a real window: keys pressed with xdotool, ended by a signal
# (which answers the box), the dump written at the end.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  window() {  # lang, out
    LANG=$1 SDL_AUDIODRIVER=dummy xvfb-run -a sh -c '
      "$0" --window --dump-state "$1" "$2" >/dev/null 2>&1 & p=$!
      sleep 8; xdotool key Return; sleep 2; xdotool key Return; sleep 3
      kill -TERM $p; wait $p' "$kivora" "$2" "$work/game"
  }
  window en_US.UTF-8 "$work/w-en.json"
  check "a real window under LANG=en_US.UTF-8" "$work/w-en.json" "$en"
  window ja_JP.UTF-8 "$work/w-ja.json"
  check "a real window under LANG=ja_JP.UTF-8" "$work/w-ja.json" "$ja"
else
  echo "skipped: the real-window half needs xvfb-run and xdotool"
fi
exit $fail
