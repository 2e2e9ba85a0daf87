#include "core/foundation/TextCut.h"

#include <QTextBoundaryFinder>

namespace foundation {

namespace {
constexpr int kBoundaryContext = 32;
}  // namespace

QString cutAtCharacterBoundary(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  // A boundary depends only on the characters around it: the finder needs no more of a long text.
  const QString head = text.left(limit + kBoundaryContext);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
  finder.setPosition(limit);
  if (!finder.isAtBoundary() && finder.toPreviousBoundary() < 0) return QString();
  return text.left(finder.position());
}

QString previewText(const QString& text) {
  if (text.size() <= kPreviewTextLimit) return text;
  return cutAtCharacterBoundary(text, kPreviewTextLimit) + QChar(0x2026);
}

}  // namespace foundation
