#!/usr/bin/env bash
# The demo accounts' short history, made once by scripts/emulator.sh --demo on a fresh state: texts
# both ways between alice and bob, a photo from bob, and a group of the three with a couple of
# messages. Marks it done in ~/.cache/dunmar-emulator/demo-history.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir="$HOME/.cache/dunmar-emulator"
send="$here/scripts/demo-send.sh"

# The group comes first, so that the one-to-one chat is every list's newest row.
"$send" --as alice --new-group "Weekend trip" --members bob,carol "I made a group for Saturday, Carol is coming too."
"$send" --as carol --to-group "Weekend trip" "Count me in! I'll bring sandwiches."
"$send" --as bob --to-group "Weekend trip" "Great, see you all on Saturday."
"$send" --as alice --to bob "Hi Bob! Are we still on for the lake on Saturday?"
"$send" --as bob --to alice "Hi Alice, yes! This was the view last time:" --photo "$here/tests/demo/lake.png" \
  "10 am at the jetty?"
"$send" --as alice --to bob "Perfect, see you there."
touch "$dir/demo-history"
echo "demo history made" >&2
