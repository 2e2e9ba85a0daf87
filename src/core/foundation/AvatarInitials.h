#pragma once
// The letters of a name avatar, one rule for every list and view that draws one: the name's
// first characters as the name writes them (whole user-perceived characters, so an emoji or an
// accented letter is never cut, and never upper-cased), or a fixed letter for an empty name. A
// person's letter comes from the name the lists show for the account (its search key, that is the
// display name), its colour from AvatarColors.h.
#include <QString>

namespace foundation {

// A person's avatar: the first character, "U" for an empty name.
QString personInitials(const QString& name);
// A group's avatar: the first two characters (one when the name has one), "G" for an empty name.
QString groupInitials(const QString& name);
// The first `letters` characters, `fallback` for an empty name.
QString avatarInitials(const QString& name, int letters, const QString& fallback);

}  // namespace foundation
