/*
 * Opens and closes one reaction overlay, changing the hidden state of the overlay and its bar
 * together in each of the three steps.
 */
#include "ui/chat/ChatReactionPicker.h"

#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/foundation/PinToParent.h"

namespace chatpicker {

IMFeedbackSelectView* makeFeedbackSelectView(QWidget* host) {
  auto* picker = new IMFeedbackSelectView(host);
  picker->setGeometry(host->rect());
  foundation::pinToParent(picker);
  picker->setHidden(true);
  picker->view()->setHidden(true);
  return picker;
}

void showFeedbackSelectView(IMFeedbackSelectView* picker, QWidget* host, int value, const QPointF& point) {
  // The size is taken from the host at each opening, and raising puts the overlay above siblings
  // stacked over it since.
  picker->setGeometry(host->rect());
  picker->raise();
  picker->setHidden(false);
  picker->view()->setHidden(false);
  picker->setupSelected(value);
  picker->view()->setGeometry(IMFeedbackSelectView::stripFrameForPointer(point, host->width()).toRect());
}

void hideFeedbackSelectView(IMFeedbackSelectView* picker) {
  if (!picker) return;
  picker->setHidden(true);
  picker->view()->setHidden(true);
}

}  // namespace chatpicker
