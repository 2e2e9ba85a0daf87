#pragma once
// The look the two tag windows share: image buttons from the named images, and colours from hex
// texts in style sheets (their search boxes' card shadow is the lists' one).
#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <QFontMetrics>
#include <algorithm>
#include <functional>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ListSearchHeader.h"
#include "ui/foundation/SearchFieldKeys.h"
#include "ui/foundation/StyleUtil.h"

namespace tagwindowlook {

inline QString css(const QString& hex) {
  return StyleUtil::colorWithHex(hex).name(QColor::HexArgb);
}

// A flat button showing only the named image (optionally tinted) at `side` points.
inline void setImageButton(QPushButton* button, const QString& image, int side, const QColor& tint = QColor()) {
  button->setFlat(true);
  button->setText(QString());
  button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(image, tint))));
  button->setIconSize(QSize(side, side));
  button->setFixedSize(side + 4, side + 4);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
}

// A style button at least `minimum` wide and wide enough for its title with 16 points each side.
inline void fitTitle(BVStyleButton* button, int minimum) {
  const QFont font =
      button->attributedTitle() ? button->attributedTitle()->font.value_or(button->font()) : button->font();
  button->setFixedWidth(std::max(minimum, QFontMetrics(font).horizontalAdvance(button->title()) + 32));
}

// The search box's field (text in `textHex`, its keys through `filter`) and its clear button,
// hidden until there is text, both in `parent`.
struct SearchControls {
  QLineEdit* field = nullptr;
  QPushButton* clear = nullptr;
};
inline SearchControls makeSearchControls(QWidget* parent, QObject* filter, const QString& textHex) {
  SearchControls controls;
  controls.field = new QLineEdit(parent);
  controls.field->setObjectName(QStringLiteral("searchTextField"));
  controls.field->setFrame(false);
  controls.field->setPlaceholderText(foundation::localized(QStringLiteral("search_holder")));
  controls.field->setFont(DefaultStyle::systemFont(16));
  controls.field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; }").arg(css(textHex)));
  controls.field->installEventFilter(filter);
  controls.clear = new QPushButton(parent);
  controls.clear->setObjectName(QStringLiteral("cancelSearchBtn"));
  setImageButton(controls.clear, QStringLiteral("icon_sign_clear_light"), 16);
  controls.clear->hide();
  return controls;
}

// The windows' field keys: Return never confirms from the name or the search field, Escape in the
// search field cancels the search. True when the key is taken.
inline bool takeFieldKey(const QObject* watched, const QEvent* event, const QObject* nameField,
                         const QObject* searchField, const std::function<void()>& cancelSearch) {
  if (watched == searchField) return searchfieldkeys::take(event, cancelSearch);
  return watched == nameField && searchfieldkeys::isReturn(event);
}

}  // namespace tagwindowlook
