#include "ui/foundation/PlainToolTip.h"

#include <QTextDocument>

namespace foundation {

QString plainToolTip(const QString& text) {
  // A tip reads its text as markup only when the text looks like markup; only then is it escaped,
  // inside markup of its own so that the tip no longer has to guess.
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(text.toHtmlEscaped());
}

}  // namespace foundation
