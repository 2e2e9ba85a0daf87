#!/usr/bin/env bash
# scripts/failure-summary.py on the log of a real ctest run of three small tests: one that passes,
# one with a Google Test failure and one that dies without one.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(summary NONE)
enable_testing()
add_test(NAME Suite.Passes COMMAND sh -c "echo '../tests/y.cpp:3: Failure'; echo fine")
add_test(NAME Suite.Fails COMMAND sh -c "echo '[ RUN      ] Suite.Fails'; echo 'noise'; echo '../tests/x.cpp:12: Failure'; echo 'Expected equality of these values:'; echo '  a'; echo '    Which is: 1'; echo '  b'; echo '    Which is: 2'; echo '../tests/x.cpp:14: Failure'; echo 'second'; exit 1")
add_test(NAME Suite.Dies COMMAND sh -c "echo 'last words'; kill -SEGV \$\$")
add_test(NAME Suite.Skips COMMAND sh -c "echo '[  SKIPPED ] Suite.Skips'")
set_tests_properties(Suite.Skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
CMAKE
failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# No run yet: nothing to say.
out=$(python3 "$top/scripts/failure-summary.py" "$work/build" 2>&1) || fail "no log: exit status $?"
[ -z "$out" ] || fail "no log: printed '$out'"

cmake -S "$work" -B "$work/build" >/dev/null 2>&1 || fail "the small project did not configure"
ctest --test-dir "$work/build" >/dev/null 2>&1 && fail "ctest passed a failing test"
out=$(python3 "$top/scripts/failure-summary.py" "$work/build" 2>&1) || fail "exit status $?"
grep -qF "Suite.Fails: ../tests/x.cpp:12: Failure Expected equality of these values: | a | Which is: 1 | b" <<<"$out" ||
  fail "the first failure and its message are not given: $out"
grep -qF "second" <<<"$out" && fail "a later failure is given: $out"
grep -qF "Suite.Dies: no test failure in its output; it ended with: last words" <<<"$out" ||
  fail "a test without a failure does not show its last line: $out"
grep -qF "Suite.Passes" <<<"$out" && fail "a passed test is listed: $out"
grep -qF "Suite.Skips" <<<"$out" && fail "a skipped test is listed: $out"

[ "$failures" -eq 0 ] && echo "failure-summary: all cases passed"
exit $((failures > 0))
