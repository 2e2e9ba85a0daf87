#pragma once
// The colours of drawn avatars: one of seven, chosen by a number (an account name's sum of UTF-16
// units, a group id). Shared by the interface's style and the avatar loader below it; with
// AvatarInitials.h the one rule of a letter avatar in every window.
#include <QString>

namespace foundation {

// Sum of the text's UTF-16 code units, wrapping at 32 bits.
quint32 avatarTextNumber(const QString& text);
// Hex text (without "#") of the colour for a number; the index is taken on the 32-bit value, so
// large numbers wrap to negative ones, which take the first colour.
QString avatarColorHex(qint64 n);
// A person's avatar colour: always keyed by the account name, never by a user id or a display
// name, so one account has one colour in every window.
QString personAvatarColorHex(const QString& accountName);

}  // namespace foundation
