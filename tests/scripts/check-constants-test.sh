#!/usr/bin/env bash
# scripts/check-constants.sh on small trees: each case writes one source file beside the real
# homes of the numbers and names, runs the check on it and wants its exit status and a line of
# its report.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$top/scripts/check-constants.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/core/foundation" "$work/src/ui/x"
cp "$top/src/core/foundation/MessageKinds.h" "$top/src/core/foundation/NotificationNames.h" \
  "$top/src/core/foundation/NotificationNames.cpp" "$work/src/core/foundation/"
failures=0

# expect NAME STATUS TEXT: src/ui/x/NAME.cpp from stdin, checked; the check ends with STATUS and
# prints TEXT (any text when empty).
expect() {
  local name=$1 status=$2 text=$3 out rc
  cat >"$work/src/ui/x/$name.cpp"
  out=$("$check" --root "$work" "src/ui/x/$name.cpp" 2>&1)
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: wanted status $status and '$text', got $rc:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
}

expect named-labels 0 "" <<'CPP'
int f(const Row& row) {
  switch (row.msgType) {
    case foundation::kTypeFile: return 1;
    default: return 0;
  }
}
CPP

expect case-label 1 "src/ui/x/case-label.cpp:4:    case 604:" <<'CPP'
int f(const Row& row) {
  switch (row.msgType) {
    case foundation::kTypeFile:
    case 604:
      return 1;
  }
  return 0;
}
CPP

expect copy-compared 1 "src/ui/x/copy-compared.cpp:3:  if (type != 604 && type != 606) return;" <<'CPP'
void open(const Record& record) {
  const int type = record->msgType;
  if (type != 604 && type != 606) return;
}
CPP

expect copy-switched 1 "src/ui/x/copy-switched.cpp:4:    case 33:" <<'CPP'
int g(const Record& record) {
  const int type = record->messageType;
  switch (type) {
    case 33:
      return 2;
  }
  return 0;
}
CPP

# A switch over something else keeps its numbers, also when nested in a switch over a kind.
expect other-switch 0 "" <<'CPP'
int h(const Row& row, int column, int code) {
  switch (column) {
    case 2: return 1;
  }
  switch (row.kind) {
    case foundation::kTypeImage:
      switch (code) {
        case 500: return 3;
      }
      return 2;
  }
  return 0;
}
CPP

expect compared 1 "compare message kinds by their names" <<'CPP'
bool isFile(const Row& row) { return row.msgType == 8; }
CPP

expect hidden-named 1 "use the names in" <<'CPP'
constexpr int kRowHidden = 400;
CPP

[ "$failures" -eq 0 ] && echo "check-constants: all cases passed"
exit $((failures > 0))
