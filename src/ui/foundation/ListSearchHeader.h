#pragma once
// The header the chat list and the contact list share: a rounded search card (magnifier, the
// field, a clear button hidden until there is text) and the add button beside it.
#include <QColor>

class CursorButton;
class DisableDropDragImageView;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace foundation {
class LayerView;
}

namespace listsearchheader {

// The shadow of the lists' cards: radius 4 in "5060DB" at alpha 0.25, one point below the card.
void addCardShadow(QWidget* widget);

// The search card: magnifier, field and clear button.
struct Card {
  foundation::LayerView* searchContentView = nullptr;
  DisableDropDragImageView* searchImgView = nullptr;
  QLineEdit* searchTextField = nullptr;
  CursorButton* cancelSearchBtn = nullptr;
};

// The header: the card, then the add button.
struct Parts {
  QWidget* header = nullptr;
  QHBoxLayout* headerLayout = nullptr;
  Card card;
  CursorButton* addBtn = nullptr;
};

// The header `height` high in `owner`, with `field` (made without a parent) put into the card.
// Further buttons go into `headerLayout` after the add button.
Parts build(QWidget* owner, int height, QLineEdit* field);

// How large a button's image shows: at its own size, or at most the button's size.
enum class IconSize { Image, AtMostButton };

// A named image (tinted when `tint` is valid) as the button's icon; a missing image changes nothing.
void setButtonImage(QPushButton* button, const QString& name, const QColor& tint, IconSize size);

// The card on `background` with its shadow, the field's font, colours and placeholder, the
// magnifier's image, the clear button hidden, and the clear and add buttons' images at `iconSize`.
void style(const Card& card, CursorButton* addBtn, const QColor& background, IconSize iconSize);

}  // namespace listsearchheader
