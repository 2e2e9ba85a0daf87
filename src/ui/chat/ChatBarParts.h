// The small controls every chat view makes alike: the input bar's tool buttons, the thin lines
// between the view's areas and the go-down button over the message list. GUI thread only.
#pragma once

#include <QString>
#include <functional>

class BoardCursorButton;
class CursorButton;
class QWidget;
namespace foundation {
class LayerView;
}

namespace chatbar {

inline constexpr int kToolbarButtonSize = 32;
inline constexpr int kGoDownButtonSize = 40;

// A tool button of the input bar, shown, with its picture and the one under the pointer; a click
// does not take the keyboard (Tab still reaches it).
BoardCursorButton* makeToolbarButton(QWidget* parent, const QString& image, const QString& hoverImage);
// A line of "EBEBEB" between two areas of the view.
foundation::LayerView* makeLine(QWidget* parent);
// The borderless round go-down button ("icon_sign_gotobelow", 40 x 40) calling `clicked`.
CursorButton* makeGoDownButton(QWidget* parent, std::function<void()> clicked);

}  // namespace chatbar
