#pragma once
// The labels the settings rows share: a system-font text in a hex colour, optionally wrapping.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace settingrows {

inline QLabel* makeLabel(QWidget* parent, int pixelSize, const char* hex, bool wraps = false) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  label->setWordWrap(wraps);
  widgetcolors::setTextColor(label, StyleUtil::colorWithHex(QLatin1String(hex)));
  return label;
}

// The card of a two-line row, 8 points above the next row: a column of the title ("03071a") over
// the wrapping detail ("8D92A6"), both 14 (with the free height below them when
// `stretchBelowTexts`), taking the free width of `layout`, where the row's controls go after it.
struct TextRow {
  QWidget* contentView = nullptr;
  QHBoxLayout* layout = nullptr;
  QLabel* title = nullptr;
  QLabel* detail = nullptr;
};

inline TextRow makeTextRow(QWidget* cell, bool stretchBelowTexts) {
  TextRow row;
  auto* outer = new QVBoxLayout(cell);
  outer->setContentsMargins(0, 0, 0, 8);
  row.contentView = new QWidget(cell);
  outer->addWidget(row.contentView);
  row.layout = new QHBoxLayout(row.contentView);
  row.layout->setContentsMargins(24, 8, 24, 0);
  row.layout->setSpacing(12);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  row.title = makeLabel(row.contentView, 14, "03071a");
  row.detail = makeLabel(row.contentView, 14, "8D92A6", true);
  texts->addWidget(row.title);
  texts->addWidget(row.detail);
  if (stretchBelowTexts) texts->addStretch(1);
  row.layout->addLayout(texts, 1);
  return row;
}

// A named picture of the program in a label, scaled to the label's size; none clears it.
inline void showImage(QLabel* view, const QString& name) {
  const QImage image = StyleUtil::getImageByName(name);
  view->setPixmap(
      image.isNull() ? QPixmap()
                     : QPixmap::fromImage(image).scaled(view->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  view->setProperty("imageName", name);
}

}  // namespace settingrows
