/*
 * Maps a name to a number by summing its code units, and a number to a palette entry.
 */
#include "core/foundation/AvatarColors.h"

namespace foundation {

namespace {
const char* const kAvatarColors[] = {"4286F5", "E95376", "FFC400", "31AC73", "AC7DC1", "0BAFEE", "5CCB15"};
}

quint32 avatarTextNumber(const QString& text) {
  quint32 sum = 0;
  for (QChar unit : text) sum += unit.unicode();
  return sum;
}

QString avatarColorHex(qint64 n) {
  const qint32 value = static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(n)));
  // The remainder keeps the sign: 2147483648 wraps to -2147483648, gives -2 and so takes entry 0.
  const qint32 r = value % 7;
  return QString::fromLatin1(kAvatarColors[r <= 0 ? 0 : r]);
}

QString personAvatarColorHex(const QString& accountName) {
  return avatarColorHex(avatarTextNumber(accountName));
}

}  // namespace foundation
