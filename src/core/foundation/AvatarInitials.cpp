/*
 * Cuts a name after its first graphemes, located by a boundary finder, with fixed letters for an
 * empty name.
 */
#include "core/foundation/AvatarInitials.h"

#include <QTextBoundaryFinder>

namespace foundation {

QString avatarInitials(const QString& name, int letters, const QString& fallback) {
  if (name.isEmpty()) return fallback;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
  qsizetype end = 0;
  for (int taken = 0; taken < letters; ++taken) {
    const qsizetype next = finder.toNextBoundary();
    // The finder gives -1 past the end, so a one-character name asked for two keeps its end.
    if (next <= 0) break;
    end = next;
  }
  return end > 0 ? name.left(end) : name.left(1);
}

QString personInitials(const QString& name) {
  return avatarInitials(name, 1, QStringLiteral("U"));
}

QString groupInitials(const QString& name) {
  return avatarInitials(name, 2, QStringLiteral("G"));
}

}  // namespace foundation
