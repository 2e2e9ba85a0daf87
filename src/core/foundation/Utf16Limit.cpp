#include "core/foundation/Utf16Limit.h"

namespace foundation {

QString limitUtf16(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  if (limit < 1) return QStringLiteral("");
  qsizetype cut = limit;
  // Half a character would reach the service as a lone surrogate.
  if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  return text.left(cut);
}

}  // namespace foundation
