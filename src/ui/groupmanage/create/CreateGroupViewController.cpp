/*
 * Runs a two-page create-group form: the first page collects the group's details, the second its
 * members, and one pair of buttons serves both by changing meaning with the current step. Creating
 * goes from the create button through a duplicate check to a request filled from the fields, which
 * is handed on together with the view model. Progress, errors and the finished group come back
 * through callbacks bound in the constructor. A loading flag blocks a second submission while work
 * is running, and a closing flag keeps the close sequence from entering itself.
 */
#include "ui/groupmanage/create/CreateGroupViewController.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/CreateGroupRequest.h"
#include "core/groupmanage/CreateGroupViewModel.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/groupmanage/create/CreateGroupLater.h"
#include "ui/groupmanage/create/CreateGroupMemberPicker.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace creategroup;

namespace {

constexpr qint64 kCancelStyle = 1;
constexpr qint64 kCreateStyle = 2;
// An exclusive bound: the key length must be greater than this, so "abc" is skipped and "abcd" is
// accepted.
constexpr int kPhotoKeyMinimum = 3;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

}  // namespace

CreateGroupViewController::CreateGroupViewController(int createGroupType, GroupInfoPtr mainGroupinfo, QWidget* parent)
    : DNMRAlertBaseViewController(parent),
      createGroupType_(createGroupType),
      mainGroupinfo_(std::move(mainGroupinfo)),
      selectedDisbandDate_(defaultDisbandDate()),
      viewModel_(new CreateGroupViewModel(this)) {
  setObjectName(QStringLiteral("CreateGroupViewController"));
  widgetcolors::fillWindow(this, palette::windowBackground());
  resize(640, 560);

  // Both pages sit in this layout with the same stretch and one is hidden at a time, so the
  // visible page gets the whole area above the buttons. The pages and buttons must exist before
  // showStep(1), which uses them all without null checks.
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  buildStepGroupInfoView();
  root->addWidget(stepGroupInfoView_, 1);
  picker_ = new CreateGroupMemberPicker(this);
  // Reads the member, not the parameter, because the parameter was moved from in the initialiser
  // list.
  picker_->setContacts(candidates(createGroupType_, mainGroupinfo_));
  picker_->hide();
  root->addWidget(picker_, 1);
  buildButtons();
  bindViewModel();
  showStep(1);

  // The weak pointer covers a logout block that runs on the main queue after this window is gone;
  // the token is kept so that the destructor can unregister.
  logoutObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kUserLogoutNotification, {}, platform::DispatchQueue::main(),
      [self = QPointer<CreateGroupViewController>(this)](const platform::Notification&) {
        if (self) self->userLogout();
      });
}

CreateGroupViewController::~CreateGroupViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(logoutObserver_);
}

void CreateGroupViewController::buildButtons() {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(24, 12, 24, 20);
  bar->setSpacing(12);
  cancelBtn_ = new BVStyleButton(this);
  createBtn_ = new BVStyleButton(this);
  for (BVStyleButton* button : {cancelBtn_, createBtn_}) button->setFixedSize(120, 36);
  bar->addStretch(1);
  bar->addWidget(cancelBtn_);
  bar->addWidget(createBtn_);
  // The cast relies on the constructor having installed a QVBoxLayout on this widget first; called
  // earlier, layout() would be null.
  static_cast<QVBoxLayout*>(layout())->addLayout(bar);
  connect(cancelBtn_, &QAbstractButton::clicked, this, &CreateGroupViewController::cancelBtnAction);
  connect(createBtn_, &QAbstractButton::clicked, this, &CreateGroupViewController::createBtnAction);
}

void CreateGroupViewController::bindViewModel() {
  QPointer<CreateGroupViewController> self(this);
  // These callbacks hold a weak pointer, so an answer that arrives after the window is destroyed
  // does nothing.
  viewModel_->setDataLoading([self](bool on) {
    if (self) self->setLoading(on);
  });
  viewModel_->setErrorAlert([self](const QString& text) {
    if (self) self->showAlert(text);
  });
  viewModel_->onCreateGroupSucceed = [self](const GroupInfoPtr& group) {
    if (self) self->createGroupSucceed(group);
  };
}

// Defined here because the header only forward-declares the picker, and converting it to QWidget
// needs the full type.
QWidget* CreateGroupViewController::stepSelectMemberView() const {
  return picker_;
}

const QList<CreateGroupViewController::ContactPtr>& CreateGroupViewController::contacts() const {
  return picker_->contacts();
}

const QList<CreateGroupViewController::ContactPtr>& CreateGroupViewController::selectContacts() const {
  return picker_->selectContacts();
}

QDateTime CreateGroupViewController::calendarMinDate() {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  // The clock counts seconds and Qt wants milliseconds, so one day (86400 s) is added before
  // scaling: a now of 1000.0 gives 87400000.
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((now + 86400.0) * 1000.0));
}

QDateTime CreateGroupViewController::calendarMaxDate() {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  // Adds calendar years, not a fixed number of days; from 29 February, Qt falls back to 28
  // February when the target year has no such day.
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000.0)).addYears(2);
}

void CreateGroupViewController::setCreateGroupType(int type, GroupInfoPtr mainGroupinfo) {
  createGroupType_ = type;
  // For other kinds the argument is ignored and the main group already held stays.
  if (type == kTypeSub) mainGroupinfo_ = std::move(mainGroupinfo);
}

void CreateGroupViewController::setupDefaultSelectContact(const ContactPtr& contact) {
  // The qualified name is needed, since this method hides the free function of the same name. That
  // function is given the contact list, not the picker, so the picker has to be told to reload its
  // selection.
  creategroup::setupDefaultSelectContact(picker_->contacts(), contact);
  picker_->reloadSelection();
}

void CreateGroupViewController::showStep(int step) {
  step_ = step;
  stepGroupInfoView_->setVisible(step == 1);
  picker_->setVisible(step == 2);
  if (step == 1) {
    cancelBtn_->setupStyle(kCancelStyle, L("btn_cancel"));
    createBtn_->setupStyle(kCreateStyle, L("Next Step"));
  } else {
    // Worked out on each move to step 2, so a kind changed after construction is taken into
    // account.
    picker_->setSearchTrailing(createGroupType_ == kTypeSub ? 48 : 16);
    cancelBtn_->setupStyle(kCancelStyle, L("Previous Step"));
    createBtn_->setupStyle(kCreateStyle, L("btn_create"));
  }
}

void CreateGroupViewController::cancelBtnAction() {
  if (step_ == 2) {
    showStep(1);
    return;
  }
  closeAction();
}

void CreateGroupViewController::createBtnAction() {
  // The button is disabled while loading, but this method is public and can be called directly, so
  // the flag is checked as well.
  if (loading_) return;
  if (step_ == 1) {
    showStep(2);
    return;
  }
  // Members are required here, before the duplicate search; the first step moves on without
  // checking any field.
  if (picker_->selectContacts().isEmpty()) {
    showAlert(L("msg_need_select_contact"));
    return;
  }
  preCreateGroup();
}

void CreateGroupViewController::preCreateGroup() {
  const GroupInfoPtr same = findDuplicateGroup(picker_->selectContacts(), createGroupType_);
  if (same) {
    showDuplicateMemberAlertView(same);
  } else {
    createGroup();
  }
}

void CreateGroupViewController::showDuplicateMemberAlertView(const GroupInfoPtr& group) {
  const QString message = platform::stringWithFormat(foundation::localized(kDuplicateKey), group->groupName);
  QPointer<CreateGroupViewController> self(this);
  // The index follows the order of the two button titles: 0 goes to the existing room, 1 creates
  // anyway, and another value leaves the form as it is. Choosing 1 calls createGroup() directly,
  // because going through preCreateGroup() would raise the same alert again. The group is captured
  // by value, so it stays alive until the alert is answered.
  showConfirm(message, L("Go To Chatroom"), L("title_create_group"),
              [self, group](PopupAlertViewController*, qint32 index) {
                if (!self) return;
                if (index == 1) {
                  self->createGroup();
                } else if (index == 0) {
                  platform::NotificationCenter::defaultCenter().post(
                      kGoToChatroomNotification, QVariantMap{{QStringLiteral("room"), QVariant::fromValue(group)}});
                  self->closeAction();
                }
              });
}

void CreateGroupViewController::createGroup() {
  // An unknown kind returns before the loading state is set, so the buttons stay usable.
  if (createGroupType_ != kTypeNormal && createGroupType_ != kTypeTemp && createGroupType_ != kTypeSub) return;
  CreateGroupRequest request;
  request.createGroupType = createGroupType_;
  request.mainGroupinfo = mainGroupinfo_;
  request.invitees = picker_->selectContacts();
  request.typedName = groupNameField_->text();
  request.avatarData = avatarData_;
  request.backgroundImage = backgroundImage_;
  request.adminLevel = adminLevel_;
  request.speakFrequency = speakFrequency_;
  request.switchChat = switchChat_;
  request.messageDeleteTime = messageDeleteTime_;
  request.selectedDisbandDate = selectedDisbandDate_;
  request.isPrivateSubGroup = isPrivateSubGroup_;
  QPointer<CreateGroupViewController> self(this);
  // The button stays off from here until the outcome is known.
  setLoading(true);
  // Only a true report is acted on. A false one does not lift the mask, because the request may
  // still follow the upload; in this file the mask comes down through the view model's loading
  // callback.
  creategroup::createGroup(request, viewModel_, [self](bool uploading) {
    if (self && uploading) self->setLoading(true);
  });
}

void CreateGroupViewController::setLoading(bool loading) {
  loading_ = loading;
  hudShow(loading);
  createBtn_->setEnabled(!loading);
  cancelBtn_->setEnabled(!loading);
}

void CreateGroupViewController::createGroupSucceed(const GroupInfoPtr& group) {
  if (!group) return;
  // Caches the picture chosen here under the key the new group carries. Without a usable key or a
  // chosen picture, the step is skipped.
  if (group->photoKey.size() > kPhotoKeyMinimum && !avatarData_.isEmpty())
    group->saveProfilePhotoData(avatarData_, group->photoKey);
  // groupId is tested because it is dereferenced for the cache name: id 17 gives
  // "groupbackground#17".
  if (group->backgroundKey.size() > kPhotoKeyMinimum && !backgroundImage_.isNull() && group->groupId) {
    DNMRMediaFileManager::instance().storeImage(
        backgroundImage_,
        platform::stringWithFormat("groupbackground#%lu", static_cast<unsigned long>(*group->groupId)));
  }
  closeAction();
  platform::NotificationCenter::defaultCenter().post(foundation::kChangeTabbarIndexNotification, {},
                                                     {{QStringLiteral("index"), 1}});
}

void CreateGroupViewController::closeAction() {
  // Closing can trigger handlers that lead back here; the flag makes such a nested call return at
  // once.
  if (closing_) return;
  closing_ = true;
  closeGroupManagement();
  // Three hosts are possible: the app's own titled window, some other top-level window holding
  // this widget, or this widget as its own window.
  if (auto* titled = qobject_cast<CustomTittleWindowController*>(window())) {
    titled->closeWindow();
  } else if (window() != this) {
    window()->close();
  } else {
    close();
  }
  // The completion must not delete this object on the spot, since closing_ is written afterwards.
  // CreateGroupWindow::forget() meets this by using deleteLater().
  if (closeWindowCompletion) closeWindowCompletion();
  closing_ = false;
}

void CreateGroupViewController::userLogout() {
  closeAlertWindow();
  cancelBtnAction();
}

void CreateGroupViewController::closeGroupManagement() {
  // The pointer is null if the settings window was never opened or is already destroyed, and then
  // nothing happens.
  if (CustomTittleWindowController* window = groupManagementWindowController_) window->closeWindow();
}

void CreateGroupViewController::hideEvent(QHideEvent* event) {
  // Spontaneous hides come from the window system, such as minimising, and leave the settings
  // window open; a hide made by the program closes it too.
  if (!event->spontaneous()) closeGroupManagement();
  DNMRAlertBaseViewController::hideEvent(event);
}
