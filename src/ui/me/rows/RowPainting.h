#pragma once
// Small painting helpers the Me rows share: colours by hex, tinted icons, and the time and
// repeat lines under a row's content.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

namespace merows::painting {

QColor hex(const char* text);
QFont lineFont();
// A named icon tinted with `tint` (none: its own colours), drawn into the rectangle.
void drawIcon(QPainter* painter, const QRect& rect, const char* name, const QColor& tint = QColor());
// The clock line at `top` (without clock when `clock` is false) and, when `repeat` is not null,
// the repeat line under it; both in `colour`, elided to the width.
void drawLines(QPainter* painter, int left, int top, int width, bool clock, const QString& time, const QString& repeat,
               const QColor& colour);
// The hovered row's more control.
void drawMore(QPainter* painter, const QRect& rect);

inline constexpr int kLineHeight = 18;
inline constexpr int kMoreSide = 24;

}  // namespace merows::painting
