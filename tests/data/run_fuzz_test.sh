#!/usr/bin/env bash
# scripts/run-fuzz.sh over stand-in targets: every target runs under the leak
# suppressions of the tests (tests/lsan.supp), with the caller's own leak
# options kept behind them, and a target that fails still fails the run.
#   run_fuzz_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "${1:?usage: run_fuzz_test.sh SOURCE_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fuzz"

# A target that looks at the options it was started with.
cat >"$work/fuzz/fuzz_options" <<TARGET
#!/usr/bin/env bash
echo "\$LSAN_OPTIONS" >"$work/seen"
case ":\$LSAN_OPTIONS:" in
  *":suppressions=$source_dir/tests/lsan.supp:"*) exit 0 ;;
  *) exit 1 ;;
esac
TARGET
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/fuzz/fuzz_fails"
chmod +x "$work/fuzz/fuzz_options" "$work/fuzz/fuzz_fails"

fail() {
  echo "run_fuzz_test: $*" >&2
  exit 1
}

env -u LSAN_OPTIONS bash "$source_dir/scripts/run-fuzz.sh" "$work" 1 fuzz_options >/dev/null ||
  fail "a target did not run under tests/lsan.supp (it saw '$(cat "$work/seen" 2>/dev/null)')"

LSAN_OPTIONS=verbosity=1 bash "$source_dir/scripts/run-fuzz.sh" "$work" 1 fuzz_options >/dev/null ||
  fail "the suppressions were lost beside the caller's options"
grep -q ':verbosity=1$' "$work/seen" || fail "the caller's options were dropped: $(cat "$work/seen")"

if bash "$source_dir/scripts/run-fuzz.sh" "$work" 1 fuzz_options fuzz_fails >/dev/null 2>&1; then
  fail "a failing target did not fail the run"
fi
echo "run_fuzz_test: ok"
