#!/usr/bin/env bash
# Makes a secret chat of a demo account (bob unless --as says otherwise) that others may join by
# its QR code, and writes the picture of that join QR code as a PNG file: give the picture to
# another account's add-contact window (drop, paste or its QR code button) to join.
#
#   scripts/demo-group-qr.sh [--as NAME] [TITLE] [FILE]
#
# TITLE defaults to "Night owls", FILE to ./join-qr.png. The emulator must be running with its
# demo accounts (scripts/run.sh or scripts/emulator.sh --demo).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
as=bob
if [ "${1:-}" = "--as" ]; then
  as=${2:?--as needs a name}
  shift 2
fi
title=${1:-Night owls}
file=$(realpath -m "${2:-join-qr.png}")
"$here/scripts/demo-send.sh" --as "$as" --new-secret-chat "$title" --join-qr "$file"
echo "$file"
