// The profile's editors: the name row, the remark editor and status viewer, and the window of
// groups shared with the contact.
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include "core/api/calls/ProfileCalls.h"
#include "core/contacts/EditContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/contacts/profile/CommonGroupViewController.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ProgressIndicatorView.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

using namespace editcontact;

namespace {

platform::NotificationCenter& center() {
  return platform::NotificationCenter::defaultCenter();
}

// The text of a failed request, as the main window's alert shows it.
QString requestErrorText(const platform::Error& error) {
  if (error.code == -1009) return foundation::localized(kNoNetworkKey);
  if (error.code == -599 || error.code == -1001 || error.code == -1005) return foundation::localized(kTimeoutKey);
  // Any other code is shown as a number behind the general text, so code 500 ends in "(500)".
  return QStringLiteral("%1 (%2)").arg(foundation::localized(kUnknownErrorKey)).arg(error.code);
}

// Reads a number that may come as a JSON number or as text: 42 and "42" both give 42. Text that is
// no number gives 0, and so do a missing value, a value of another type and a double that
// checkedInt64 turns down.
qint64 numberOf(const QJsonValue& value) {
  // Text is converted directly and not by way of a double, which holds whole numbers exactly only
  // up to 2^53, so long IDs keep all their digits.
  if (value.isString()) return value.toString().toLongLong();
  return platform::checkedInt64(value.toDouble()).value_or(0);
}

// Group lists read for the common groups, off the GUI thread.
const platform::DispatchQueue::Ptr& groupQueue() {
  // Created on first use and shared by all profiles; it is separate from the queue that writes
  // contact records.
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.ContactProfile.groups"));
  return queue;
}

}  // namespace

// ---- The name ----

void EditContactViewController::editDisplayNameAction() {
  showEditNameUI();
  editDisplayNameBtn->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(kPenImage))));
}

// Puts the text field in place of the name, the ID and the button row. hideEditNameUI is the way
// back and has to show again whatever is hidden here.
void EditContactViewController::showEditNameUI() {
  if (!selectContact_) return;
  editDisplayNameBtn->hide();
  displayNameLabel->hide();
  accountIdLabel->hide();
  stackView->hide();
  editDisplayNameView->show();
  editDisplayNameView->raise();
  // Offers the name the user gave the contact, or the contact's own name if there is none. The
  // contact's own name is also the placeholder, so it shows through once the field is emptied.
  const QString text =
      !selectContact_->editDisplayName.isEmpty() ? selectContact_->editDisplayName : selectContact_->displayName;
  displayNameTextField->setText(text);
  displayNameTextField->setPlaceholderText(selectContact_->displayName);
  // The counter is set directly, because QLineEdit sends no change signal when the new text equals
  // the old one.
  updateWordCount(static_cast<int>(displayNameTextField->text().size()));
  displayNameTextField->setFocus();
}

void EditContactViewController::hideEditNameUI() {
  editDisplayNameView->hide();
  displayNameLabel->show();
  accountIdLabel->show();
  // The button row comes back only for a friend. updateFriendView then settles which buttons are
  // in it and whether the pen button, hidden by showEditNameUI, returns.
  stackView->setVisible(selectContact_ && selectContact_->isFriend);
  updateFriendView();
  layoutContent();
}

void EditContactViewController::updateWordCount(int length) {
  wordCountTipLabel->setText(QStringLiteral("%1/%2").arg(length).arg(kNameLimit));
}

void EditContactViewController::onNameTextChanged() {
  // The length counts UTF-16 units, so an emoji outside the basic plane adds two.
  const int length = static_cast<int>(displayNameTextField->text().size());
  updateWordCount(length);
  // The toast comes as soon as the limit is reached, not only beyond it, and again with each
  // further change that leaves the text that long.
  if (length >= kNameLimit) showNameLimitToast();
}

void EditContactViewController::showNameLimitToast() {
  auto* toast = new ToastTipView(QRect(width() / 2 - 102, 16, 205, 48), this);
  toast->setObjectName(QStringLiteral("nameLimitToast"));
  toast->setupUI(foundation::localized(kWordLimitKey), ToastTipView::iconTypeInfo());
  // Centres the toast by the size it has after setupUI, which replaces the position given to the
  // constructor.
  toast->move((width() - toast->width()) / 2, (height() - toast->height()) / 2);
  toast->show();
  toast->raise();
}

// The typed text is dropped simply by not reading it; showEditNameUI fills the field afresh the
// next time.
void EditContactViewController::editDisplayNameCancelAction() {
  hideEditNameUI();
}

// Sends the trimmed name and changes the contact only once the service has confirmed it. Meanwhile
// nameSaving_ keeps a second save from starting, the chat and close buttons are disabled and the
// progress indicator turns; restoreAfterNameSave takes all of this back.
void EditContactViewController::editDisplayNameConfirmAction() {
  if (!selectContact_ || nameSaving_) return;
  // Trimming makes a name of nothing but spaces an empty one, which then clears the name.
  QString text = displayNameTextField->text().trimmed();
  // An empty name is sent as such: it clears the user's name for the contact.
  if (text.isNull()) text = QStringLiteral("");
  hideEditNameUI();
  chatBtn->setEnabled(false);
  // window() returns the view itself when it stands alone, and then there is no surrounding window
  // whose close button could be disabled.
  if (QWidget* top = window(); top && top != this) {
    if (auto* custom = qobject_cast<CustomTittleWindowController*>(top)) custom->closeButton()->setEnabled(false);
  }
  // hideEditNameUI must have run before this, since it shows the name label and lays it out again;
  // the indicator is placed 8 pixels to the right of that geometry.
  editDisplayNameProgress->setGeometry(displayNameLabel->geometry().right() + 8, displayNameLabel->y(), 20, 20);
  editDisplayNameProgress->show();
  editDisplayNameProgress->raise();
  editDisplayNameProgress->startAnimation();
  nameSaving_ = true;
  QPointer<EditContactViewController> weakSelf(this);
  const ContactPtr contact = selectContact_;
  // Only the name is filled in: the remark goes as a null QString and the other settings as
  // nullopt. saveEditTextView makes the same call with the roles of name and remark exchanged.
  editContactModel_->editContactPersonSetting(
      contact->accountName, text, QString(), std::nullopt, std::nullopt, std::nullopt, [weakSelf, contact, text] {
        if (!weakSelf) return;
        // The search key follows the edited name. With the displayName "Sam", the text "Sammy"
        // makes the key "Sammy", and an empty text brings it back to "Sam".
        if (!text.isEmpty()) {
          contact->editDisplayName = text;
          contact->setSearchKey(text);
        } else {
          contact->editDisplayName.clear();
          contact->setSearchKey(contact->displayName);
        }
        weakSelf->restoreAfterNameSave();
        const QString name = contact->searchKey();
        weakSelf->displayNameLabel->setProperty("fullText", name);
        weakSelf->displayNameLabel->setText(name);
        weakSelf->layoutContent();
        const ContactPtr row = contact->copy();
        // Read here on the GUI thread, before the write. Without a contact ID the notice carries
        // an invalid QVariant, which contactDataReloadNotify would read as 0.
        const QVariant id = contact->contactId() ? QVariant::fromValue(*contact->contactId()) : QVariant();
        weakSelf->writeRecord([row] { row->updateEditDisplayName(); },
                              [id] {
                                center().post(foundation::kContactDataUpdateNotification, {}, {{kUpdateIDKey, id}});
                                center().post(foundation::kChatlistDataUpdateNotification);
                              });
      });
}

void EditContactViewController::restoreAfterNameSave() {
  nameSaving_ = false;
  chatBtn->setEnabled(true);
  // The cast gives null when the profile is not inside such a window; the confirm step skips the
  // close button in the same case.
  if (auto* custom = qobject_cast<CustomTittleWindowController*>(window())) custom->closeButton()->setEnabled(true);
  editDisplayNameProgress->stopAnimation();
  editDisplayNameProgress->hide();
}

// ---- Remark editor and status viewer ----

void EditContactViewController::closeEditorWindow() {
  // The remark editor and the status viewer share these two members, so this closes whichever is
  // open. With no window it only clears the pointers.
  if (editRemarkWindowController_) {
    editRemarkWindowController_->closeWindow();
    editRemarkWindowController_->deleteLater();
  }
  editRemarkWindowController_ = nullptr;
  editRemarkViewController_ = nullptr;
}

// Serves both the remark editor and the status viewer. editMode sets both edit flags of the
// content, and modal blocks the application's other windows until this one is closed. An editor
// that is already open is closed first, without saving its text.
void EditContactViewController::openEditorWindow(const QString& title, bool editMode, const QString& text, bool modal) {
  closeEditorWindow();
  auto* window = new ResizableCustomTittleWindowController(title, this);
  auto* editor = new EditRemarkViewController;
  editor->setGeometry(100, 500, 348, 306);
  editor->resize(348, 306);
  editor->setIsEditRemark(editMode);
  editor->setIsEditMode(editMode);
  editor->setDelegate(this);
  QPointer<EditContactViewController> weakSelf(this);
  QPointer<ResizableCustomTittleWindowController> weakWindow(window);
  // Makes the profile forget the editor when it goes away, so the pointer does not outlast it.
  editor->setCloseWindowCompletion([weakSelf] {
    if (weakSelf) weakSelf->editRemarkViewController_ = nullptr;
  });
  editor->setDefaultContent(text);
  window->setContentViewController(editor);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, [weakSelf, weakWindow] {
    if (!weakSelf || !weakWindow) return;
    // A window that was already replaced must leave the members alone, since by then they may
    // point to its successor.
    if (weakSelf->editRemarkWindowController_ == weakWindow) {
      // Calls the completion set above, which clears editRemarkViewController_; the check skips
      // this if it is already cleared.
      if (weakSelf->editRemarkViewController_) weakSelf->editRemarkViewController_->closeWindowCompletion()();
      weakSelf->editRemarkWindowController_ = nullptr;
    }
    // The window is still sending its signal at this point, so it is deleted from the event loop
    // and not on the spot.
    weakWindow->deleteLater();
  });
  editRemarkWindowController_ = window;
  editRemarkViewController_ = editor;
  // Qt applies a change of modality only to a window that is not yet visible, so this has to come
  // before show().
  if (modal) window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
}

void EditContactViewController::onEditRemark() {
  if (!selectContact_) return;
  openEditorWindow(foundation::localized(kRemarkTitleKey), true,
                   selectContact_->remark.isEmpty() ? QString() : selectContact_->remark, false);
}

// Uses the editor window with editing off and the contact's own name as title. Unlike the remark
// editor it is modal.
void EditContactViewController::showContactStatus() {
  if (!selectContact_) return;
  openEditorWindow(selectContact_->displayName, false, selectContact_->status_message, true);
}

// Sends the remark alone, with a null QString in the place of the name. After the service's answer
// the contact is changed, the window closed and the profile refreshed before the record write
// starts, so the view does not wait for the database.
void EditContactViewController::saveEditTextView(const QString& text) {
  if (!selectContact_) return;
  QPointer<EditContactViewController> weakSelf(this);
  const ContactPtr contact = selectContact_;
  // A failed save leaves the editor open with the typed text; the model shows the error.
  editContactModel_->editContactPersonSetting(contact->accountName, QString(), text, std::nullopt, std::nullopt,
                                              std::nullopt, [weakSelf, contact, text] {
                                                if (!weakSelf) return;
                                                contact->remark = text;
                                                weakSelf->closeEditorWindow();
                                                weakSelf->reloadContactInfo();
                                                const ContactPtr row = contact->copy();
                                                row->remark = text;
                                                // No notice follows this write, hence the empty
                                                // second function.
                                                weakSelf->writeRecord([row] { row->updateRemark(); }, {});
                                              });
}

// ---- Common groups ----

void EditContactViewController::onCommonGroupAction() {
  if (!selectContact_) return;
  LoginManager& login = LoginManager::instance();
  QPointer<EditContactViewController> weakSelf(this);
  api::ProfileCalls::instance().chatroom_getCommonGroupInfoWithUserName(
      login.loginAccountName(), login.token(), selectContact_->accountName,
      [weakSelf](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // Takes the JSON out of the reply before leaving the callback, because data is only a
        // reference and the work goes on later on the main queue.
        const QJsonValue reply = data.json;
        platform::DispatchQueue::main()->async([weakSelf, reply, error] {
          if (!weakSelf) return;
          // A failed request is dealt with first, since its reply need not hold a usable status.
          // After that only status 1 counts as success; any other is shown with its number.
          if (error) {
            center().post(foundation::kPopupNormalAlertNotification, {}, {{kMsgKey, requestErrorText(*error)}});
            return;
          }
          const qint64 status = api::replyStatus(reply);
          if (status != 1) {
            center().post(
                foundation::kPopupNormalAlertNotification, {},
                {{kMsgKey, QStringLiteral("%1 (%2)").arg(foundation::localized(kUnknownErrorKey)).arg(status)}});
            return;
          }
          // A reply without a "chatrooms" array gives an empty one, and then no window opens.
          weakSelf->processCommonGroup(reply.toObject().value(QStringLiteral("chatrooms")).toArray());
        });
      });
}

// Builds the list on the group queue and shows it from the main queue. Only rooms that
// GroupInfo::listGroups() also knows are kept, in the order of the reply: rooms 5, 7 and 9 against
// the known groups 7 and 9 give two entries.
void EditContactViewController::processCommonGroup(const QJsonArray& chatrooms) {
  QPointer<EditContactViewController> weakSelf(this);
  ++pendingWork_;
  groupQueue()->async([weakSelf, chatrooms] {
    // The IDs are gathered into sets, so each room below needs one lookup and not a walk through
    // the lists. Groups without an ID are left out.
    QSet<qint64> favorites;
    for (const GroupInfoPtr& group : GroupInfo::listFavoriteGroups())
      if (group && group->groupId) favorites.insert(*group->groupId);
    QSet<qint64> joined;
    for (const GroupInfoPtr& group : GroupInfo::listGroups())
      if (group && group->groupId) joined.insert(*group->groupId);
    QList<GroupInfoPtr> result;
    for (const QJsonValue& value : chatrooms) {
      if (!value.isObject()) continue;
      const QJsonObject room = value.toObject();
      auto group = std::make_shared<GroupInfo>();
      // The ID is accepted under two names, and chatroomId wins if both are present. With neither,
      // numberOf gives 0.
      group->groupId = numberOf(room.contains(QStringLiteral("chatroomId")) ? room.value(QStringLiteral("chatroomId"))
                                                                            : room.value(QStringLiteral("id")));
      group->groupName = room.value(QStringLiteral("title")).toString();
      group->memberCount = numberOf(room.value(QStringLiteral("memberCount")));
      group->photoKey = room.contains(QStringLiteral("photoKey")) ? room.value(QStringLiteral("photoKey")).toString()
                                                                  : room.value(QStringLiteral("key")).toString();
      group->disbandTimestamp = room.contains(QStringLiteral("disbandTimestamp"))
                                    ? numberOf(room.value(QStringLiteral("disbandTimestamp")))
                                    : 0;
      group->relation = 1;
      // Whether the group is a favourite comes from the stored list, not from the reply. groupId
      // was set above even for a room without an ID, so it can be dereferenced.
      group->favorite = favorites.contains(*group->groupId);
      if (joined.contains(*group->groupId)) result.append(group);
    }
    platform::DispatchQueue::main()->async([weakSelf, result] {
      if (!weakSelf) return;
      // Counted down before the result is looked at, so an empty list ends the pending work too.
      --weakSelf->pendingWork_;
      if (!result.isEmpty()) weakSelf->showCommonGroupChooseViewControllerAndCallback(result);
    });
  });
}

// An open window is used again and given the new list; one is built only if there is none.
void EditContactViewController::showCommonGroupChooseViewControllerAndCallback(const QList<GroupInfoPtr>& groups) {
  if (!chooseContactWindowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(kChooseContactsTitleKey), this);
    auto* chooser = new CommonGroupViewController;
    QPointer<EditContactViewController> weakSelf(this);
    // Clears the pointer when the chooser closes, so the next call builds a new window and does
    // not reach for the old one.
    chooser->closeWindowCompletion = [weakSelf] {
      if (weakSelf) weakSelf->chooseContactWindowController_ = nullptr;
    };
    window->setContentViewController(chooser);
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &EditContactViewController::didCloseWindow);
    // Qt calls slots in the order they were connected, so didCloseWindow of the profile runs
    // before the window is marked for deletion.
    connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    chooseContactWindowController_ = window;
    chooseContactViewController_ = chooser;
  }
  if (ChooseContactViewController* chooser = chooseContactViewController_) {
    QList<choose::Entry> entries;
    for (const GroupInfoPtr& group : groups) entries.append(group);
    // The list is replaced and not extended, so groups from an earlier call do not stay behind.
    chooser->contacts = entries;
    chooser->reloadDataSource();
  }
  chooseContactWindowController_->show();
  chooseContactWindowController_->raise();
}
