#include "ui/foundation/BVStyleButton.h"

#include <QGuiApplication>

#include "ui/foundation/StyleUtil.h"

namespace {

constexpr qreal kCornerRadius = 8;
constexpr int kTitleFontSize = 14;

enum Style : qint64 { Red = 0, Bordered = 1, Gradient = 2 };

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

}  // namespace

BVStyleButton::BVStyleButton(QWidget* parent) : BoardCursorButton(parent) {}

BVStyleButton::~BVStyleButton() = default;

void BVStyleButton::initialize() {
  BoardCursorButton::initialize();
  setLayerCornerRadius(kCornerRadius);
}

void BVStyleButton::setupStyle(qint64 style) {
  style_ = style;
  setColorArray(std::nullopt);
  setHoverColors(std::nullopt);
  setUnHoverColors(std::nullopt);
  setHoverColor(QColor());
  setUnHoverColor(QColor());
  setDisableColor(QColor());
  setLayerBorderWidth(0);

  switch (style) {
    case Red:
      setHoverColor(hex("D91616"));
      setUnHoverColor(hex("FF0000"));
      setDisableColor(hex("FF8080"));
      setLayerBackgroundColor(hex("FF0000"));
      break;
    case Bordered:
      setHoverColor(hex("E6E9F2"));
      setUnHoverColor(QColor(Qt::transparent));
      setDisableColor(hex("8D92A6"));
      setLayerBorderWidth(1);
      setLayerBorderColor(hex("B4B8CC"));
      break;
    case Gradient:
      setHoverColors(StyleUtil::getGradientHoverColorArray());
      setUnHoverColors(StyleUtil::getGradientColorArray());
      setDisableColor(hex("8D92A6"));
      setColorArray(unHoverColors());
      break;
    default:
      break;
  }
}

void BVStyleButton::setupTitle(const QString& title) {
  setTitle(title);
  foundation::AttributedTitle attributed;
  attributed.text = title;
  // Chosen now only: enabling or disabling later keeps this colour.
  attributed.foregroundColor = (style_ == Bordered && isEnabled()) ? hex("03071a") : QColor(Qt::white);
  attributed.alignment = Qt::AlignHCenter;
  QFont font = QGuiApplication::font();
  font.setPixelSize(kTitleFontSize);
  attributed.font = font;
  setAttributedTitle(attributed);
}

void BVStyleButton::setupStyle(qint64 style, const QString& title) {
  setupStyle(style);
  setupTitle(title);
}
