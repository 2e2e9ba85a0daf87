#!/usr/bin/env bash
# Fails when a constant that has its one home in src/core/foundation is written again elsewhere
# in src/:
# - a message number of MessageKinds.h: the hidden kind 400 as a named constant, the not-decoded
#   send status -2 as a constant or in a comparison or assignment of a row's status, or any
#   constant named as a message kind (kType..., kWire..., ...Kind) whose number is one of the
#   kinds there from 30 up (the small numbers are shared with other type lists). SQL texts keep
#   their numbers.
# - a notification name of NotificationNames.h: a constant named ...Notification or ...Notif set
#   from a quoted text, a quoted "D_NOTIFICATION_..." text (the userInfo keys named USERINFO
#   aside), or a quoted text equal to one of the names there. Comments may quote them. The
#   platform layer's own reports stay with their posters in src/platform.
# - a colour value in src/ui outside its homes, the palette (src/ui/foundation/Palette.h) and the
#   default style constants (src/ui/foundation/DefaultStyle.*); comments may name colours:
#   "#RRGGBB" or "#AARRGGBB" in a text (not after "&", so "&#128512;" stays),
#     (^|[^&0-9A-Za-z_])#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?([^0-9A-Za-z_]|$)
#   a quoted text that is only six or eight hex digits ("RRGGBB", "AARRGGBB") with a letter A-F
#   in it, or on a line that names a colour (colou?r, hex, palette, fill, pen, brush,
#   background, tint, shadow: an all-digit text elsewhere, an id or a code, stays),
#     "([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})" and [A-Fa-f] in it, or the line matching the words
#   and 0xRRGGBB, 0xAARRGGBB or three 0xNN bytes in a colour call,
#     \b(QColor|qRgba?|QRgb|fromRgba?)\([[:space:]]*0x([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8}|[0-9A-Fa-f]{2}[[:space:]]*,[[:space:]]*0x[0-9A-Fa-f]{2}[[:space:]]*,[[:space:]]*0x[0-9A-Fa-f]{2})\b
# - a message kind compared by number in src/ui: a msgType, messageType or kind field (also
#   through value_or(...)) against a number, either way round, outside quoted texts (SQL texts
#   keep their numbers),
#     \b(msgType|messageType|kind)\b(\(\))?(\.value_or\([^()]*\))?[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*-?[0-9]+\b
#     \b[0-9]+[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*([A-Za-z_][A-Za-z0-9_]*(\.|->))*(msgType|messageType|kind)\b
#   and the same through a local copy (`const int type = record->msgType;` then `type != 604`), and
#   a numbered case label of a switch over a kind or such a copy (`case 604:`); a switch nested in
#   it is judged on its own subject.
# Usage: check-constants.sh [--root DIR] [file ...]
#   file ...: checks those files (paths from the tree's top) instead of the tracked ones in src/;
#   --root: the tree to read (this checkout by default), which must hold the two homes.
set -euo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$scripts/.."
if [ "${1:-}" = --root ]; then
  cd "$2"
  shift 2
fi

kinds=src/core/foundation/MessageKinds.h
names=src/core/foundation/NotificationNames.h
# The names' texts, defined once beside their header.
name_texts=src/core/foundation/NotificationNames.cpp
status=0

# Lines "path:line:text" of the files to check, outside the homes and the platform layer.
lines() {
  if [ $# -gt 0 ]; then
    grep -n -H '' -- "$@" || true
  else
    git grep -n -I -e '' -- 'src/*.cpp' 'src/*.h' ":!$kinds" ":!$names" ":!$name_texts" ':!src/platform/*' || true
  fi
}

fail() {
  echo "$1" >&2
  echo "check-constants: $2" >&2
  status=1
}

all=$(lines "$@")
# The same lines with // comments cut off (a "//" inside a quoted text only hides the rest).
code=$(printf '%s\n' "$all" | sed -E 's#^([^:]*:[0-9]+:)(([^/"]|/[^/]|"([^"\\]|\\.)*")*)//.*$#\1\2#')

found=$(printf '%s\n' "$code" | grep -E \
  -e 'constexpr[^=]*k[A-Za-z]*(Removed|Hidden|Deleted)[A-Za-z]*[[:space:]]*=[[:space:]]*400;' \
  -e 'constexpr[^=]*k[A-Za-z]*Status[A-Za-z]*[[:space:]]*=[[:space:]]*-2;' \
  -e '[sS]endStatus[[:space:]]*(==|!=|=)[[:space:]]*-2\b' || true)
[ -z "$found" ] || fail "$found" "use the names in $kinds (foundation::kTypeHidden, foundation::kSendStatusNotDecoded)"

numbers=$(grep -oE '=[[:space:]]*[0-9]+;' "$kinds" | grep -oE '[0-9]+' | sort -un | awk '$1 >= 30' | paste -sd'|')
found=$(printf '%s\n' "$code" | grep -E \
  "(constexpr|const)[[:space:]][^=(]*\bk((Type|Wire|MsgType|MessageType)[A-Z0-9][A-Za-z0-9_]*|[A-Za-z0-9_]*Kind)[[:space:]]*=[[:space:]]*($numbers)[[:space:]]*;" \
  || true)
[ -z "$found" ] || fail "$found" "message kinds have their names in $kinds"

quoted=$(grep -oE 'QStringLiteral\("[^"]+"\)' "$name_texts" | sed -E 's/^QStringLiteral\((".*")\)$/\1/')
found=$(printf '%s\n' "$code" | grep -E \
  -e '\bk[A-Za-z0-9_]*(Notification|Notif)(\[\])?[[:space:]]*=[[:space:]]*(QStringLiteral\(|QLatin1String\(|QString::fromLatin1\(|u8?)?"' \
  -e '"D_NOTIFICATION_[A-Z0-9_]*"' | grep -v -E '"D_NOTIFICATION_[A-Z0-9_]*USERINFO[A-Z0-9_]*"' || true)
found+=$'\n'$(printf '%s\n' "$code" | grep -F -e "$quoted" || true)
found=$(printf '%s\n' "$found" | sed '/^$/d' | sort -u)
[ -z "$found" ] || fail "$found" "notification names have their one home in $names (foundation::k...Notification)"

# The interface's lines outside the colour homes.
ui=$(printf '%s\n' "$code" | grep -E '^src/ui/' | grep -v -E '^src/ui/foundation/(Palette\.h|DefaultStyle\.(h|cpp)):' || true)
words='colou?r|hex|palette|fill|pen|brush|background|tint|shadow'
found=$(printf '%s\n' "$ui" | grep -E '(^|[^&0-9A-Za-z_])#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?([^0-9A-Za-z_]|$)' || true)
found+=$'\n'$(printf '%s\n' "$ui" | grep -E '"([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})"' |
  grep -E -i -e '"[0-9]*[A-F][0-9A-F]*"' -e "$words" || true)
found+=$'\n'$(printf '%s\n' "$ui" | grep -E \
  '\b(QColor|qRgba?|QRgb|fromRgba?)\([[:space:]]*0x([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8}|[0-9A-Fa-f]{2}[[:space:]]*,[[:space:]]*0x[0-9A-Fa-f]{2}[[:space:]]*,[[:space:]]*0x[0-9A-Fa-f]{2})\b' || true)
found=$(printf '%s\n' "$found" | sed '/^$/d' | sort -u)
[ -z "$found" ] || fail "$found" "colours have their names in src/ui/foundation/Palette.h (DNMR_HEX_..., palette::...)"

# The interface's lines with their quoted texts blanked, for the kind comparisons.
bare=$(printf '%s\n' "$code" | grep -E '^src/ui/' | sed -E 's#"([^"\\]|\\.)*"#""#g' || true)
at=$(printf '%s\n' "$bare" | grep -E \
  -e '\b(msgType|messageType|kind)\b(\(\))?(\.value_or\([^()]*\))?[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*-?[0-9]+\b' \
  -e '\b[0-9]+[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*([A-Za-z_][A-Za-z0-9_]*(\.|->))*(msgType|messageType|kind)\b' |
  cut -d: -f1,2 || true)
# Reported as written, texts and all.
found=$(printf '%s\n' "$code" | awk -F: 'NR == FNR { if ($0 != "") at[$0] = 1; next } ($1 ":" $2) in at' <(printf '%s\n' "$at") - || true)
[ -z "$found" ] || fail "$found" "compare message kinds by their names in $kinds"

# Case labels and local copies need the code's structure: read by the script below.
if [ $# -gt 0 ]; then
  ui_files=$(printf '%s\n' "$@" | grep -E '^src/ui/' || true)
else
  ui_files=$(git ls-files 'src/ui/*.cpp' 'src/ui/*.h')
fi
found=""
[ -z "$ui_files" ] || found=$(printf '%s\n' "$ui_files" | xargs python3 "$scripts/check-kind-labels.py")
[ -z "$found" ] || fail "$found" "name message kinds in case labels and copies by their names in $kinds"

exit $status
