#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or bench/ differs from what .clang-format makes of it.
# With --fix, formats those files in place instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fix=0
[ "${1:-}" = "--fix" ] && fix=1

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' | \
  xargs -0 -r ls -d -- 2>/dev/null | tr '\n' '\0')
[ ${#files[@]} -gt 0 ] || exit 0

if [ "$fix" -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i
  exit 0
fi
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format --dry-run --Werror 2>/tmp/dnmr-format.$$; then
  grep -o '^[^:]*\.\(cpp\|h\):' /tmp/dnmr-format.$$ | sort -u | sed 's/:$/: not formatted/' >&2
  rm -f /tmp/dnmr-format.$$
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/dnmr-format.$$
