// The one-to-one view's screen capture: the toolbar's capture button and its "more" menu; the
// capture itself and its editor are the chat base's.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/im/IMViewController.h"

namespace {
const QString kHideWindowItemKey = QStringLiteral("Hide the window during screenshot.");
}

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
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("captureMoreMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* item = menu->addAction(foundation::localized(kHideWindowItemKey));
  item->setCheckable(true);
  item->setChecked(screenShotHideWindow());
  QPointer<IMViewController> weakSelf(this);
  connect(item, &QAction::triggered, this, [weakSelf] {
    if (weakSelf) weakSelf->onScreenShotHideWindowItem();
  });
  menu->popup(QCursor::pos());
}
