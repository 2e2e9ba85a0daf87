/*
 * Translates a style number into the colours, gradients and border that BoardCursorButton and its
 * bases work with. setupStyle() stores the number and fills in the look, and setupTitle() reads
 * that number to pick the text colour, so the style has to be set before the title.
 */
#include "ui/foundation/BVStyleButton.h"

#include <QGuiApplication>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr qreal kCornerRadius = 8;
constexpr int kTitleFontSize = 14;

// Callers pass these numbers to setupStyle(), so the values must not change.
enum Style : qint64 { Red = 0, Bordered = 1, Gradient = 2 };

}  // namespace

BVStyleButton::BVStyleButton(QWidget* parent) : BoardCursorButton(parent) {}

BVStyleButton::~BVStyleButton() = default;

void BVStyleButton::initialize() {
  BoardCursorButton::initialize();
  setLayerCornerRadius(kCornerRadius);
}

void BVStyleButton::setupStyle(qint64 style) {
  style_ = style;
  // On hover a gradient is preferred to a colour, so gradients left from style 2 would hide the
  // plain colours of style 0 or 1.
  setColorArray(std::nullopt);
  setHoverColors(std::nullopt);
  setUnHoverColors(std::nullopt);
  setHoverColor(QColor());
  setUnHoverColor(QColor());
  setDisableColor(QColor());
  setLayerBorderWidth(0);

  switch (style) {
    case Red:
      setHoverColor(palette::dangerHover());
      setUnHoverColor(palette::danger());
      setDisableColor(palette::dangerDisabled());
      setLayerBackgroundColor(palette::danger());
      break;
    case Bordered:
      setHoverColor(palette::selectedBackground());
      setUnHoverColor(QColor(Qt::transparent));
      setDisableColor(palette::secondaryText());
      setLayerBorderWidth(1);
      setLayerBorderColor(palette::buttonBorder());
      break;
    case Gradient:
      setHoverColors(StyleUtil::getGradientHoverColorArray());
      setUnHoverColors(StyleUtil::getGradientColorArray());
      setDisableColor(palette::secondaryText());
      // The hover setters only store their values; this call shows the resting gradient at once.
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
  attributed.foregroundColor = (style_ == Bordered && isEnabled()) ? palette::mainText() : QColor(Qt::white);
  attributed.alignment = Qt::AlignHCenter;
  attributed.font = titleFont();
  setAttributedTitle(attributed);
}

QFont BVStyleButton::titleFont() {
  QFont font = QGuiApplication::font();
  font.setPixelSize(kTitleFontSize);
  return font;
}

void BVStyleButton::setupStyle(qint64 style, const QString& title) {
  // The style goes first because setupTitle() reads style_.
  setupStyle(style);
  setupTitle(title);
}
