#!/usr/bin/env bash
# Sends messages as a demo account of the local service emulator, from a computer of its own
# (~/.cache/dunmar-emulator/peers/<name>), through the client's own sign-in and message libraries.
# The emulator must be running with its demo accounts (scripts/run.sh or scripts/emulator.sh --demo);
# the password is read from ~/.cache/dunmar-emulator/demo-password. Builds the tool when needed.
#
#   scripts/demo-send.sh --as bob --to alice "Hello"
#   scripts/demo-send.sh --as carol --to-group "Weekend trip" "See you there" --photo picture.png
#   scripts/demo-send.sh --as alice --new-group "Book club" --members bob,carol "Welcome!"
#   scripts/demo-send.sh --as alice --to-group "Book club" --ban carol   (an admin stops a member speaking)
#   scripts/demo-send.sh --as bob --to alice --album one.png,two.png
#   scripts/demo-send.sh --as alice --to-group "Weekend trip" --post-album "Lake" one.png,two.png,three.png
#   scripts/demo-send.sh --as bob --to alice --gif moving.gif --file notes.pdf --video clip.mp4 --contact carol
#
# Each text, --photo, --album, --gif, --file, --video or --contact goes to the last --to, --to-group or --new-group before it. DNMR_BUILD_DIR
# names the build folder (default build).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$here" && realpath -m "${DNMR_BUILD_DIR:-build}")
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Runs started side by side build one after the other: two builds at once in one folder spoil
# each other's records, and one may relink the tool while another runs it.
# A failed build shows its output; a good one stays quiet.
if ! built=$(flock "$build/.demo-send-build.lock" cmake --build "$build" --target demo_peer -j "$(nproc)" 2>&1); then
  printf '%s\n' "$built" >&2
  exit 1
fi
# The tool reports what it did on its own: the core libraries' progress lines (debug, info and
# warning) are left out, and everything else (its problems, errors, crashes) reaches the terminal.
# A pipe rather than exec into a process substitution: the script ends only after the filter has
# written its last line, so whoever waits for the script has read every problem.
# A failed run prints the libraries' last lines too, which tell what the failed step waited for.
all=$(mktemp)
trap 'rm -f "$all"' EXIT
set +e +o pipefail
"$build/tests/demo_peer" "$@" 2>&1 >/dev/null | tee "$all" | grep --line-buffered -v -E \
  '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[^ ]* \[(debug|info|warning)\] ' >&2
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ]; then
  echo "---- the demo peer's last lines ----" >&2
  tail -n 60 "$all" | cut -c1-400 >&2
fi
exit "$rc"
