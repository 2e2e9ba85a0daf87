/*
 * Makes a search header in two steps: build() creates the widgets and layouts and returns pointers
 * to them, and style() then gives those widgets their colours, font, placeholder, shadow and
 * icons. The widgets belong to their Qt parents, so the returned structs own nothing and their
 * pointers are valid only while the header lives. Button sizes are fixed in build(), and style()
 * depends on them when icons are limited to the button.
 */
#include "ui/foundation/ListSearchHeader.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace listsearchheader {

namespace {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

CursorButton* flatButton(QWidget* parent, const char* name, int side) {
  auto* button = new CursorButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(side, side);
  button->setFlat(true);
  return button;
}

}  // namespace

void addCardShadow(QWidget* widget) {
  auto* shadow = new QGraphicsDropShadowEffect(widget);
  shadow->setBlurRadius(4);
  shadow->setColor(StyleUtil::colorWithHex(QStringLiteral("5060DB"), 0.25));
  // One point below the box (the offset's y points up in the system's coordinates).
  shadow->setOffset(0, 1);
  // The widget takes over the effect and drops one set earlier, so calling this again does not add
  // a second shadow.
  widget->setGraphicsEffect(shadow);
}

void setButtonImage(QPushButton* button, const QString& name, const QColor& tint, IconSize size) {
  const QImage image = StyleUtil::getImageByName(name, tint);
  if (image.isNull()) return;
  button->setIcon(QIcon(QPixmap::fromImage(image)));
  // AtMostButton reads the button's current size, so that size must be set first: a 24 × 24 image
  // on a 16 × 16 button shows at 16 × 16.
  button->setIconSize(size == IconSize::AtMostButton ? image.size().boundedTo(button->size()) : image.size());
}

Parts build(QWidget* owner, int height, QLineEdit* field) {
  Parts parts;
  parts.header = new QWidget(owner);
  parts.header->setFixedHeight(height);
  Card& card = parts.card;
  card.searchContentView = new foundation::LayerView(parts.header);
  card.searchContentView->setObjectName(QStringLiteral("searchContentView"));
  card.searchContentView->setFixedHeight(36);
  card.searchImgView = new DisableDropDragImageView(card.searchContentView);
  card.searchImgView->setObjectName(QStringLiteral("searchImgView"));
  card.searchImgView->setFixedSize(16, 16);
  // Reparenting hands the caller's field to the card, which deletes it along with itself.
  field->setParent(card.searchContentView);
  field->setObjectName(QStringLiteral("searchTextField"));
  field->setFrame(false);
  card.searchTextField = field;
  card.cancelSearchBtn = flatButton(card.searchContentView, "cancelSearchBtn", 16);
  auto* searchLayout = new QHBoxLayout(card.searchContentView);
  searchLayout->setContentsMargins(12, 0, 8, 0);
  searchLayout->setSpacing(8);
  searchLayout->addWidget(card.searchImgView);
  searchLayout->addWidget(field, 1);
  searchLayout->addWidget(card.cancelSearchBtn);

  parts.addBtn = flatButton(parts.header, "addBtn", 28);
  parts.headerLayout = new QHBoxLayout(parts.header);
  // The 36-point card and the 12-point margins above and below it exactly fill a header of height
  // 60.
  parts.headerLayout->setContentsMargins(16, 12, 12, 12);
  parts.headerLayout->setSpacing(8);
  parts.headerLayout->addWidget(card.searchContentView, 1);
  parts.headerLayout->addWidget(parts.addBtn);
  return parts;
}

void style(const Card& card, CursorButton* addBtn, const QColor& background, IconSize iconSize) {
  card.searchContentView->setLayerBackgroundColor(background);
  card.searchContentView->setLayerCornerRadius(12);
  addCardShadow(card.searchContentView);
  QLineEdit* field = card.searchTextField;
  field->setFont(DefaultStyle::systemFont(16));
  QPalette fieldPalette = field->palette();
  fieldPalette.setColor(QPalette::Text, hex("03071A"));
  fieldPalette.setColor(QPalette::PlaceholderText, hex("8D92A6"));
  // A transparent base lets the card's background show through the field.
  fieldPalette.setColor(QPalette::Base, Qt::transparent);
  field->setPalette(fieldPalette);
  field->setPlaceholderText(foundation::localized(QStringLiteral("btn_search")));
  card.searchImgView->setImage(StyleUtil::getImageByName(QStringLiteral("icon_chatlist_search"), hex("8D92A6")));
  setButtonImage(card.cancelSearchBtn, QStringLiteral("icon_sign_close"), hex("8D92A6"), iconSize);
  // A hidden button takes no room in the layout, so the field reaches further right until the
  // button is shown.
  card.cancelSearchBtn->setHidden(true);
  setButtonImage(addBtn, QStringLiteral("icon_nav_create_user_group_light"), hex("03071A"), iconSize);
}

}  // namespace listsearchheader
