#!/usr/bin/env bash
# scripts/check-libraries.py on small trees: each case writes a tree's build files, runs the check
# and wants its exit status and a line of its report.
set -uo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-libraries.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME: a tree with src/CMakeLists.txt from stdin and an empty marked table.
tree() {
  mkdir -p "$work/$1/src" "$work/$1/docs"
  cat >"$work/$1/src/CMakeLists.txt"
  printf 'head\n<!-- library-table:begin -->\n<!-- library-table:end -->\ntail\n' >"$work/$1/docs/ARCHITECTURE.md"
}

# expect NAME STATUS TEXT [ARG...]: the check of tree NAME ends with STATUS and prints TEXT.
expect() {
  local name=$1 status=$2 text=$3
  shift 3
  local out rc
  out=$("$check" --root "$work/$name" "$@" 2>&1)
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name $*: wanted status $status and '$text', got $rc:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
}

tree pair <<'CM'
# A.
dnmr_library(dnmr_a DIR a LIBS dnmr_b Qt6::Core)
# B.
dnmr_library(dnmr_b DIR b LIBS dnmr_a)
CM
expect pair 1 "these libraries depend on each other: dnmr_a, dnmr_b (dnmr_a -> dnmr_b -> dnmr_a)"

# A loop of three closed by a plain CMake library's link, beside a library outside it.
tree three <<'CM'
# A.
dnmr_library(dnmr_a DIR a LIBS dnmr_b)
# B.
dnmr_library(dnmr_b DIR b LIBS dnmr_c dnmr_d)
# C.
add_library(dnmr_c STATIC c/C.cpp)
target_link_libraries(dnmr_c PUBLIC dnmr_a)
# D.
dnmr_library(dnmr_d DIR d LIBS Qt6::Core)
CM
expect three 1 "these libraries depend on each other: dnmr_a, dnmr_b, dnmr_c (dnmr_a -> dnmr_b -> dnmr_c -> dnmr_a)"

# No loop: the table is missing until written, and then it lists a library below what it links.
tree order <<'CM'
# The upper one. More words.
dnmr_library(dnmr_up DIR up MORE_DIRS up2 LIBS dnmr_low Qt6::Gui)  # dnmr_low: a note
# The lower one.
find_package(Qt6 REQUIRED)
dnmr_library(dnmr_low DIR low LIBS Qt6::Core)
CM
expect order 1 "differs from the build files; run scripts/check-libraries.py --write"
expect order 0 "" --write
expect order 0 ""
if ! grep -qF '| `dnmr_low` | `low` |  | Qt6::Core | The lower one. |' "$work/order/docs/ARCHITECTURE.md" ||
  ! grep -qF '| `dnmr_up` | `up`, `up2` | low | Qt6::Gui | The upper one. |' "$work/order/docs/ARCHITECTURE.md" ||
  [ "$(grep -n 'dnmr_low' "$work/order/docs/ARCHITECTURE.md" | head -1 | cut -d: -f1)" -gt \
    "$(grep -n '`dnmr_up`' "$work/order/docs/ARCHITECTURE.md" | cut -d: -f1)" ] ||
  [ "$(head -1 "$work/order/docs/ARCHITECTURE.md")" != head ] || [ "$(tail -1 "$work/order/docs/ARCHITECTURE.md")" != tail ]; then
  echo "FAIL order: the written table:" >&2
  cat "$work/order/docs/ARCHITECTURE.md" >&2
  failures=$((failures + 1))
fi

# A loop closed by a link in a build file read before the one that defines the library: the
# top-level file and bench/ both come before src/ in name order.
for early in CMakeLists.txt bench/CMakeLists.txt; do
  name=early-$(dirname "$early" | tr -c 'a-z\n' x)
  tree "$name" <<'CM'
# A.
dnmr_library(dnmr_a DIR a LIBS dnmr_b)
# B.
dnmr_library(dnmr_b DIR b LIBS Qt6::Core)
CM
  mkdir -p "$(dirname "$work/$name/$early")"
  printf 'add_subdirectory(src)\ntarget_link_libraries(dnmr_b PUBLIC dnmr_a)\n' >"$work/$name/$early"
  expect "$name" 1 "these libraries depend on each other: dnmr_a, dnmr_b (dnmr_a -> dnmr_b -> dnmr_a)"
done

tree silent <<'CM'
# Layers.

dnmr_library(dnmr_a DIR a LIBS Qt6::Core)
CM
expect silent 1 "src/CMakeLists.txt:3: dnmr_a has no comment above it"

[ "$failures" -eq 0 ] && echo "check-libraries: all cases passed"
exit $((failures > 0))
