#pragma once
// The plain, wrapping texts of the feedback and report pages: a system font of `size` in the hex
// colour `colour`.
#include <QLabel>
#include <QPalette>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

namespace feedbacklabels {

inline QLabel* textLabel(const QString& text, int size, const char* colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(DefaultStyle::systemFont(size));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(QString::fromLatin1(colour)));
  label->setPalette(palette);
  return label;
}

}  // namespace feedbacklabels
