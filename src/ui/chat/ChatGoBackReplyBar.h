#pragma once
// The go-back-to-reply bar of a chat view: after a jump to a quoted message, a dark strip above
// the input ("Go back to reply") whose click runs the view's way back. One bar per view, made on
// first use into the base's goBackReplyContentView and its parts; it follows the view's size
// while shown. GUI thread only.
#include <QList>
#include <QRect>
#include <functional>

class BaseMessageViewController;
class QWidget;

namespace chatgoback {

inline constexpr int kBarHeight = 34;

// The bar's place in the view, asked at every showing and every resize of the view.
using Place = std::function<QRect(const BaseMessageViewController& view)>;
// The place above `above` (a view inside the chat view), from the left edge to `rightEdge`.
QRect placeAbove(const BaseMessageViewController& view, const QWidget* above, int rightEdge);
// The line the bar stands on: the top of the quote or edit bar while that shows (the bar goes above
// it, not over the quoted text), else `bottom`.
int standOn(const BaseMessageViewController& view, const QWidget* quoteBar, int bottom);

// Shows the bar with the callback its click runs (a second showing keeps one bar and replaces the
// callback). It is placed again whenever the view or one of `follow` (the views it sits above)
// moves, changes size, shows or hides.
void showGoBackReplyView(BaseMessageViewController& view, Place place, std::function<void()> callback,
                         const QList<QWidget*>& follow = {});
// Drops the callback and removes the bar.
void hideGoBackReplyView(BaseMessageViewController& view);
// Whether the bar shows.
bool goBackReplyViewShown(const BaseMessageViewController& view);
// The bar's click: the callback when one is kept.
void onGoBackReplyButton(BaseMessageViewController& view);

}  // namespace chatgoback
