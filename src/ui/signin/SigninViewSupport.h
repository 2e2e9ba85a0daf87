#pragma once
// Small helpers the sign-in windows share to give their views the looks they ask for.
#include <QColor>
#include <QImage>
#include <QString>

class QWidget;
class BVStyleButton;

namespace signinview {

// The view's own background in a hex colour (6 digits, or 8 with alpha first).
void fillBackground(QWidget* view, const QString& hex);
// The same with rounded corners and an optional 1-point border (an empty hex: none).
void roundedBox(QWidget* view, const QString& hex, int cornerRadius, const QString& borderHex = QString());
// A styled button with its look number and title.
BVStyleButton* makeStyleButton(QWidget* parent, qint64 style, const QString& title);

// The named image scaled to fit a square of the side; null when there is none.
QImage scaledImage(const char* name, int side);

}  // namespace signinview
