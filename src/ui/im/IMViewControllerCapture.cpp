// The one-to-one view's screen capture: the toolbar's capture button and its "more" menu; the
// capture itself and its editor are the chat base's.
#include <QPointer>

#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/im/IMViewController.h"

void IMViewController::onCaptureButton() {
  if (haveScreenRecordingPermission())
    startCaptureScreen();
  else
    showPermissionWarningMessage();
}

void IMViewController::startCaptureScreen() {
  QPointer<IMViewController> weakSelf(this);
  captureRegionWithCallBack([weakSelf](const QImage& image) {
    if (!weakSelf || image.isNull()) return;
    const std::shared_ptr<Contact> peer = weakSelf->peerContact();
    if (!peer) return;
    PersistentIMManager::instance().sendPhoto(image, peer->accountName, QString());
  });
}

void IMViewController::onCaptureMoreButton() {
  chatinput::showCaptureMoreMenu(*this);
}
