#include "ui/chat/ChatBarParts.h"

#include <QIcon>
#include <QPixmap>

#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace chatbar {

BoardCursorButton* makeToolbarButton(QWidget* parent, const QString& image, const QString& hoverImage) {
  auto* button = new BoardCursorButton(parent);
  button->setUnHoverImage(StyleUtil::getImageByName(image));
  button->setHoverImage(StyleUtil::getImageByName(hoverImage));
  button->setCursor(Qt::PointingHandCursor);
  // A click leaves the keyboard in the input: once a file is chosen the user types on, and a
  // space typed then does not press the tool again.
  button->setFocusPolicy(Qt::TabFocus);
  button->resize(kToolbarButtonSize, kToolbarButtonSize);
  button->initialize();
  // Made when the view loads, which may be after it was first shown.
  button->show();
  return button;
}

foundation::LayerView* makeLine(QWidget* parent) {
  auto* line = new foundation::LayerView(parent);
  line->setLayerBackgroundColor(palette::separator());
  return line;
}

CursorButton* makeGoDownButton(QWidget* parent, std::function<void()> clicked) {
  auto* button = new CursorButton(parent);
  button->setObjectName(QStringLiteral("goDownButton"));
  button->setFixedSize(kGoDownButtonSize, kGoDownButtonSize);
  button->setFlat(true);
  button->setTitle(QString());
  button->setLayerBackgroundColor(Qt::transparent);
  button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_gotobelow")))));
  button->setIconSize(QSize(kGoDownButtonSize, kGoDownButtonSize));
  QObject::connect(button, &QPushButton::clicked, button, [clicked = std::move(clicked)] {
    if (clicked) clicked();
  });
  return button;
}

}  // namespace chatbar
