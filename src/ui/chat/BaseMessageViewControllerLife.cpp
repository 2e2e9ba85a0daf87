// The chat view base's life cycle, the models it makes on first use, the login account's
// contact and the bookkeeping of the windows a chat opens.
#include <QHideEvent>
#include <QShowEvent>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/ChatUnreadMark.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace {

BaseMessageViewController::ForwardModelFactory& forwardModelFactory() {
  static BaseMessageViewController::ForwardModelFactory factory;
  return factory;
}

BaseMessageViewController::ScheduleModelFactory& scheduleModelFactory() {
  static BaseMessageViewController::ScheduleModelFactory factory;
  return factory;
}

}  // namespace

void ChatViewStatics::setForwardModelFactory(ForwardModelFactory factory) {
  forwardModelFactory() = std::move(factory);
}

void ChatViewStatics::setScheduleModelFactory(ScheduleModelFactory factory) {
  scheduleModelFactory() = std::move(factory);
}

// ---- Models made on first use ----

BaseMessageModel& BaseMessageViewController::model() {
  if (!model_) model_ = std::make_shared<BaseMessageModel>();
  return *model_;
}

std::shared_ptr<ForwardModel> BaseMessageViewController::forwardModel() {
  if (!forwardModel_ && forwardModelFactory()) forwardModel_ = forwardModelFactory()();
  return forwardModel_;
}

std::shared_ptr<BVScheduleModel> BaseMessageViewController::scheduleModel() {
  if (!scheduleModel_ && scheduleModelFactory()) {
    QPointer<BaseMessageViewController> weakSelf(this);
    scheduleModel_ = scheduleModelFactory()([weakSelf](const QString& message) {
      if (!weakSelf) return;
      platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                         QVariantMap{{QStringLiteral("msg"), message}});
    });
  }
  return scheduleModel_;
}

// ---- Life cycle ----

void BaseMessageViewController::loadViewIfNeeded() {
  if (viewLoaded_) return;
  viewLoaded_ = true;
  viewDidLoad();
}

void BaseMessageViewController::viewDidLoad() {
  QPointer<BaseMessageViewController> weakSelf(this);
  model().setErrorAlert([weakSelf](const QString& message) {
    if (weakSelf) weakSelf->showAlert(message);
  });
  model().setDataLoading([weakSelf](bool loading) {
    if (weakSelf) weakSelf->hudShow(loading);
  });
  contactCache().clear();
  createLoginAccountContactObj();
  globalDragging = false;
  linkObjectCache.clear();
  selectObjects.clear();
  initSelectViewUI();
}

void BaseMessageViewController::viewWillAppear() {
  watchDrags(true);
}

void BaseMessageViewController::viewDidAppear() {}

void BaseMessageViewController::viewWillDisappear() {
  watchDrags(false);
  removeAppearObservers();
  // Finished notes reload the post list only until the view is first hidden.
  if (noteCompleteToken_)
    platform::NotificationCenter::defaultCenter().removeObserver(std::exchange(noteCompleteToken_, 0));
}

void BaseMessageViewController::viewDidDisappear() {
  // The input is kept as the draft (in the kinds that keep one).
  storeInputText();
  chatunreadmark::followReadRows(*this);
  if (ConversationSource* kind = source()) kind->viewHidden();
  chatframe::stopTick(refreshTimer_);
  if (shortcutToken_) platform::NotificationCenter::defaultCenter().removeObserver(std::exchange(shortcutToken_, 0));
}

void BaseMessageViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // A window coming back from the Dock or another desktop is no new appearance.
  if (event->spontaneous()) return;
  loadViewIfNeeded();
  viewWillAppear();
  // Qt shows the view after this event; the rest follows once it is on screen.
  QPointer<BaseMessageViewController> weakSelf(this);
  QMetaObject::invokeMethod(
      this,
      [weakSelf] {
        if (weakSelf && weakSelf->isVisible()) weakSelf->viewDidAppear();
      },
      Qt::QueuedConnection);
}

void BaseMessageViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  if (event->spontaneous()) return;
  viewWillDisappear();
  viewDidDisappear();
}

void BaseMessageViewController::createLoginAccountContactObj() {
  LoginManager& login = LoginManager::instance();
  auto contact = std::make_shared<Contact>();
  contact->accountName = login.loginAccountName();
  contact->displayName = login.loginDisplayName();
  const qint64 userId = login.user_id();
  if (userId >= 0) contact->userId = userId;
  contact->setSearchKey(contact->displayName);
  contact->isFriend = true;
  loginAccountContactObj = contact;

  QPointer<BaseMessageViewController> weakSelf(this);
  filetransfer::AvatarLoader::instance().getLoginAvatarImage([weakSelf, contact](const QImage& image) {
    if (image.isNull()) return;
    platform::DispatchQueue::main()->async([weakSelf, contact, image] {
      // A contact built again since then keeps its own picture.
      if (weakSelf && weakSelf->loginAccountContactObj == contact) weakSelf->loginAccountAvatarImage = image;
    });
  });
}

// ---- Windows ----

void BaseMessageViewController::closeAllSubWindow() {
  closeAlertWindow();
  if (editContactWindowController) editContactWindowController->close();
  if (chooseContactWindowController) chooseContactWindowController->closeWindow();
  if (CustomTittleWindowController* forward = chooseForwardWindowController()) forward->closeWindow();
  if (screenCapture_) screenCapture_->closeEditor();
  if (forwardFailListWindowController) forwardFailListWindowController->closeWindow();
  // The schedule picker of the views that have one.
  if (chatschedule::ChatScheduleMode* mode = chatschedule::ChatScheduleMode::existing(*this)) mode->closeDatePickVC();
  closeReminderVC();
  closeReminderMeCustomVC();
}

void BaseMessageViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (!windowController) return;
  if (ConversationSource* kind = source(); kind && kind->kindWindowClosed(windowController)) return;
  QWidget* closed = windowController;
  if (closed == editContactWindowController.data()) {
    editContactWindowController = nullptr;
  } else if (windowController == chooseForwardWindowController()) {
    setChooseForwardWindowController(nullptr);
  } else if (windowController == chooseContactWindowController.data()) {
    chooseContactWindowController = nullptr;
  } else if (screenCapture_ && screenCapture_->forgetClosedEditor(closed)) {
    // The capture editor's window, forgotten.
  } else if (windowController == forwardFailListWindowController.data()) {
    forwardFailListWindowController.clear();
    forwardFailListViewController.clear();
  } else {
    DNMRAlertBaseViewController::didCloseWindow(windowController);
  }
}
