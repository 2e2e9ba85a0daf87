#pragma once
// The labels the settings rows share: a system-font text in a hex colour, optionally wrapping.
#include <QLabel>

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

// A named picture of the program in a label, scaled to the label's size; none clears it.
inline void showImage(QLabel* view, const QString& name) {
  const QImage image = StyleUtil::getImageByName(name);
  view->setPixmap(
      image.isNull() ? QPixmap()
                     : QPixmap::fromImage(image).scaled(view->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  view->setProperty("imageName", name);
}

}  // namespace settingrows
