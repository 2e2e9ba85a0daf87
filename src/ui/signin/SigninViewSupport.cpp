/*
 * Styles single views through generated style sheets and creates styled buttons and scaled images;
 * fillBackground() is roundedBox() with radius 0.
 */
#include "ui/signin/SigninViewSupport.h"

#include <QLabel>
#include <QPalette>
#include <QUuid>
#include <QWidget>

#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/StyleUtil.h"

namespace signinview {
namespace {

// Alpha is written from 0 to 255: "80000000" becomes rgba(0,0,0,128).
QString cssColor(const QString& hex) {
  const QColor color = StyleUtil::colorWithHex(hex);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Style sheets address the view by name only, so its children keep their own looks.
QString ensureName(QWidget* view) {
  if (view->objectName().isEmpty()) {
    // Id128 has no braces or dashes, and the prefix makes the name start with a letter, so it is a
    // valid selector.
    view->setObjectName(QStringLiteral("box_") + QUuid::createUuid().toString(QUuid::Id128));
  }
  return view->objectName();
}

}  // namespace

void fillBackground(QWidget* view, const QString& hex) {
  roundedBox(view, hex, 0);
}

void roundedBox(QWidget* view, const QString& hex, int cornerRadius, const QString& borderHex) {
  // Without this attribute a QWidget subclass would not paint its style sheet background.
  view->setAttribute(Qt::WA_StyledBackground, true);
  QString sheet = QStringLiteral("QWidget#%1 { background-color: %2; border-radius: %3px;")
                      .arg(ensureName(view), cssColor(hex))
                      .arg(cornerRadius);
  if (!borderHex.isEmpty()) sheet += QStringLiteral(" border: 1px solid %1;").arg(cssColor(borderHex));
  sheet += QStringLiteral(" }");
  // Replaces any sheet the view had, so the last call wins.
  view->setStyleSheet(sheet);
}

BVStyleButton* makeStyleButton(QWidget* parent, qint64 style, const QString& title) {
  auto* button = new BVStyleButton(parent);
  button->initialize();
  button->setupStyle(style, title);
  return button;
}

QImage scaledImage(const char* name, int side) {
  const QImage image = StyleUtil::getImageByName(QString::fromLatin1(name));
  // Scaling keeps the proportions: 100 by 50 with side 20 gives 20 by 10.
  return image.isNull() ? image : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace signinview
