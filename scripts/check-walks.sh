#!/usr/bin/env bash
# Fails when docs/ARCHITECTURE.md's walks of one message ("One message, end to end") or its
# "Where is X" index name code that is not in the tree, so that a moved or renamed function
# cannot leave a step of the walk pointing at nothing. Checked, among the names in backticks:
# - file paths (`core/engine/IMManager.cpp`, `ui/im/IMViewControllerRowModels*.cpp`, `tests/`):
#   a tracked file or folder under src/ or under the top folder; a bare file name, a tracked file
#   of that name anywhere;
# - qualified names (`Class::function`, `ns::Class::function`, `Class::instance().function(...)`):
#   the last two parts written together in a tracked source of src/ (a definition or a use, such as
#   `Class::function(`), or the last part inside a header that defines the class or namespace.
# Qt's own names (Q...) and bare identifiers are not checked.
# Usage: check-walks.sh [file] checks that file instead of docs/ARCHITECTURE.md.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

doc=${1:-docs/ARCHITECTURE.md}
status=0

# The backticked spans of the checked sections, one a line.
spans=$(awk '
  /^## / { f = ($0 ~ /^## (One message, end to end|Where is X)/) }
  f' "$doc" | grep -o '`[^`]*`' | tr -d '`' | sort -u)
[ -n "$spans" ] || { echo "check-walks: no walk sections found in $doc" >&2; exit 1; }

tracked=$(git ls-files)

# A path with * as an extended regular expression (* never crosses a /).
glob_re() {
  printf '%s' "$1" | sed -e 's/[.[\^$+?(){}|]/\\&/g' -e 's/\*/[^\/]*/g'
}

path_exists() {
  local p=${1%/} base
  if [[ $1 != */* ]]; then
    # A bare file name (`DatabaseSchemaTables.cpp`, `*Wiring.cpp`): some tracked file has it.
    grep -qE "(^|/)$(glob_re "$p")$" <<<"$tracked"
    return
  fi
  for base in src/ ''; do
    if [[ $p == *'*'* ]]; then
      # A glob: some tracked file matches it.
      grep -qE "^$(glob_re "$base$p")$" <<<"$tracked" && return 0
    else
      grep -qxF -- "$base$p" <<<"$tracked" && return 0
      grep -qE "^$(glob_re "$base$p")/" <<<"$tracked" && return 0
    fi
  done
  return 1
}

# Does "owner::member" name something in src/?
qualified_exists() {
  local owner=$1 member=$2 file
  git grep -q -w -F -e "$owner::$member" -- 'src/*.h' 'src/*.cpp' && return 0
  for file in $(git grep -l -E -e "^[[:space:]]*((class|struct)[[:space:]]+([A-Z_]+_EXPORT[[:space:]]+)?${owner}([^A-Za-z0-9_;][^;]*)?$|namespace[[:space:]]+([A-Za-z0-9_]+::)*${owner}[[:space:]]*[{])" -- 'src/*.h' || true); do
    grep -qw -- "$member" "$file" && return 0
  done
  return 1
}

while IFS= read -r span; do
  [ -n "$span" ] || continue
  if [[ $span =~ ^[A-Za-z0-9_.*-]+(/[A-Za-z0-9_.*-]+)*/?$ && $span == */* ]] ||
    [[ $span =~ ^[A-Za-z0-9_*-]+\.(h|cpp|mjs|json|sh|md|supp)$ ]]; then
    if ! path_exists "$span"; then
      echo "$doc: \`$span\`: no such file or folder in the tree" >&2
      status=1
    fi
    continue
  fi
  # A qualified name at the start of the span, and a member called on an instance() after it.
  [[ $span =~ ^(([A-Za-z_][A-Za-z0-9_]*::)+[A-Za-z_~][A-Za-z0-9_]*)(\(\)\.([A-Za-z_][A-Za-z0-9_]*))? ]] || continue
  name=${BASH_REMATCH[1]}
  called=${BASH_REMATCH[4]}
  [[ $name =~ ^Q[A-Z] ]] && continue
  member=${name##*::}
  owner=${name%::*}
  owner=${owner##*::}
  if [ -n "$called" ] && [ "$member" = instance ]; then member=$called; fi
  if ! qualified_exists "$owner" "$member"; then
    echo "$doc: \`$span\`: $owner::$member is not in src/" >&2
    status=1
  fi
done <<<"$spans"

[ $status -eq 0 ] || echo "check-walks: mend the walk steps above to the names the code has now" >&2
exit $status
