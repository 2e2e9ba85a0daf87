// The other send buttons of the group chat view's input bar (the capture and file buttons are the
// base's); the sticker button opens the compose bar's window, which asks the speaking limit first.
#include "ui/chat/ChatScreenCapture.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/group/GroupIMViewController.h"

void GroupIMViewController::connectInputBarButtons() {
  const auto connectOnce = [this](BoardCursorButton* button, auto action) {
    if (!button || button->property("groupInputConnected").toBool()) return;
    button->setProperty("groupInputConnected", true);
    connect(button, &CursorButton::clicked, this, action);
  };
  connectOnce(stickerButton, [this] { composeBar_.onStickerButton(); });
  connectOnce(fileButton, &GroupIMViewController::fileBtnAction);
  connectOnce(captureButton, [this] { screenCapture().onCaptureButton(); });
  connectOnce(captureMoreButton, [this] { screenCapture().onCaptureMoreButton(); });
  connectOnce(contactInfoButton, &GroupIMViewController::onContactInfoButton);
}
