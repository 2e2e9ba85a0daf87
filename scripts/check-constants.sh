#!/usr/bin/env bash
# Fails when a message number that has its one home in src/core/foundation/MessageKinds.h is
# written again elsewhere in src/: the hidden kind 400 as a named constant, or the not-decoded
# send status -2 as a constant or in a comparison or assignment of a row's status. SQL texts keep
# their numbers.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

home=src/core/foundation/MessageKinds.h
found=$(git grep -n -E \
  -e 'constexpr[^=]*k[A-Za-z]*(Removed|Hidden|Deleted)[A-Za-z]*[[:space:]]*=[[:space:]]*400;' \
  -e 'constexpr[^=]*k[A-Za-z]*Status[A-Za-z]*[[:space:]]*=[[:space:]]*-2;' \
  -e '[sS]endStatus[[:space:]]*(==|!=|=)[[:space:]]*-2\b' \
  -- 'src/*.cpp' 'src/*.h' ":!$home" || true)
if [ -n "$found" ]; then
  echo "$found" >&2
  echo "check-constants: use the names in $home (foundation::kTypeHidden, foundation::kSendStatusNotDecoded)" >&2
  exit 1
fi
