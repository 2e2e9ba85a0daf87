#pragma once
// Whether a label shows its whole text: measured with the label's own font, the text laid out as
// the label lays it out (one line, or wrapped at words) must stay inside the label's room.
#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace testsupport {

// Empty when the text fits; otherwise what overflows, for the failure message.
inline QString labelOverflow(const QLabel& label) {
  const QRect room =
      label.contentsRect().marginsRemoved(QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
  const int flags = label.wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
  const QRect needed =
      QFontMetrics(label.font()).boundingRect(QRect(0, 0, room.width(), 100000), flags | Qt::AlignLeft, label.text());
  if (needed.width() <= room.width() && needed.height() <= room.height()) return {};
  return QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
      .arg(label.text())
      .arg(needed.width())
      .arg(needed.height())
      .arg(room.width())
      .arg(room.height());
}

// The overflows of every shown label under `root`.
inline QStringList labelOverflows(const QWidget& root) {
  QStringList out;
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&root) || label->text().isEmpty() || label->pixmap().isNull() == false) continue;
    if (const QString overflow = labelOverflow(*label); !overflow.isEmpty()) out.append(overflow);
  }
  return out;
}

// The program's languages, for checks and renderings over all of them.
inline const QStringList& allLanguages() {
  static const QStringList codes{QStringLiteral("en"), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"),
                                 QStringLiteral("vi"), QStringLiteral("th"),      QStringLiteral("ja"),
                                 QStringLiteral("my")};
  return codes;
}

}  // namespace testsupport
