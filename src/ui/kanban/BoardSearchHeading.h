#pragma once
// The grey heading over a section of the kanban search ("Executor", "Label"): plain text at the
// section's top left, sized to its text. GUI thread only.
#include <QLabel>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchTexts.h"

namespace kanbansearch {

inline QLabel* makeHeading(QWidget* parent, const QString& key, int left) {
  constexpr int kFontSize = 17;
  constexpr int kTop = 14;
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(DefaultStyle::systemFont(kFontSize));
  StyleUtil::setLabelTextColor(label, kHeadingColor);
  label->setText(foundation::localized(key));
  label->move(left, kTop);
  label->adjustSize();
  return label;
}

}  // namespace kanbansearch
