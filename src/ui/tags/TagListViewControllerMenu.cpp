// TagListViewController: the right-click menu of its rows and the menu's actions.
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>

#include "core/api/calls/ContactCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/contacts/ContactTarget.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupContactsRead.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/tags/TagSession.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/forward/OwnerChooserSetup.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/tags/TagListViewController.h"

using chatlist::ChatRoomActions;

namespace {

const QString kOpenInWindowKey = QStringLiteral("Open in seperate window");
const QString kGroupSettingsKey = QStringLiteral("Group Settings");
const QString kChatroomSettingsKey = QStringLiteral("Chatroom Settings");
const QString& kAddFavoriteKey = foundation::textkey::kAddToFavorite;
const QString& kRemoveFavoriteKey = foundation::textkey::kRemoveFromFavorite;
const QString kLeaveKey = QStringLiteral("Leave");
const QString kEditContactKey = QStringLiteral("item_contact_edit");
const QString kBlockKey = QStringLiteral("block");
const QString kBlockInfoKey = QStringLiteral("block_action_alert");
const QString kConfirmLeaveKey = QStringLiteral("confirm_leave_group");
const QString kAppointOwnerKey = QStringLiteral("You must appoint a new owner before you can leave");
const QString kDesignateOwnerKey = QStringLiteral("Designate a owner");

ChatRoomActions::FavoriteObject favoriteObject(const tags::TagListRow& row) {
  if (const auto* contact = std::get_if<tags::ContactRef>(&row)) return *contact;
  if (const auto* group = std::get_if<tags::GroupRef>(&row)) return *group;
  return std::monostate();
}

void postSettings(const QVariant& room, int preIndex) {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kPopupAnonymousGroupAdminSettingNotification, QVariant(),
      {{QStringLiteral("roomInfo"), room}, {QStringLiteral("preIndex"), preIndex}});
}

}  // namespace

QStringList TagListViewController::menuEntryKeys(const tags::TagListRow& row) {
  QStringList keys{kOpenInWindowKey};
  if (const auto* group = std::get_if<tags::GroupRef>(&row)) {
    if (!*group) return {};
    keys << kGroupSettingsKey;
    if ((*group)->relation != 0) keys << ((*group)->favorite ? kRemoveFavoriteKey : kAddFavoriteKey);
    keys << kLeaveKey;
  } else if (const auto* contact = std::get_if<tags::ContactRef>(&row)) {
    if (!*contact) return {};
    keys << kChatroomSettingsKey;
    if ((*contact)->isFriend) keys << ((*contact)->favorite ? kRemoveFavoriteKey : kAddFavoriteKey);
    keys << kEditContactKey;
    if (!(*contact)->isBrisvaneOfficial()) keys << kBlockKey;
  }
  return keys;
}

void TagListViewController::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint at = tableView()->viewport()->mapFrom(this, event->pos());
  const QModelIndex index = tableView()->indexAt(at);
  if (!index.isValid()) return;
  if (QMenu* menu = createRowMenu(index.row())) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
  }
}

QMenu* TagListViewController::createRowMenu(int row) {
  if (row < 0 || row >= data().tableData().size()) return nullptr;
  const tags::TagListRow entry = data().tableData().at(row);
  const QStringList keys = menuEntryKeys(entry);
  if (keys.isEmpty()) return nullptr;
  auto* menu = new QMenu(this);
  QPointer<TagListViewController> weak(this);
  for (const QString& key : keys) {
    menu->addAction(foundation::localized(key), this, [weak, key, entry] {
      if (!weak) return;
      if (key == kOpenInWindowKey) return weak->openInWindow(entry);
      if (key == kAddFavoriteKey || key == kRemoveFavoriteKey) return weak->updateFavorite(entry);
      if (key == kLeaveKey) return weak->leaveGroup(std::get<tags::GroupRef>(entry));
      if (key == kEditContactKey) return weak->editContact(std::get<tags::ContactRef>(entry));
      if (key == kBlockKey) return weak->blockContact(std::get<tags::ContactRef>(entry));
      if (key == kGroupSettingsKey) return postSettings(QVariant::fromValue(std::get<tags::GroupRef>(entry)), 1);
      if (key == kChatroomSettingsKey) {
        const tags::ContactRef contact = std::get<tags::ContactRef>(entry);
        postSettings(QVariant::fromValue(contact), contact->isSBAccount() ? 2 : 1);
      }
    });
  }
  return menu;
}

void TagListViewController::openInWindow(const tags::TagListRow& row) {
  if (const TagPtr tag = tags::headerTag(row)) return Q_EMIT openInNewWindow(QVariant::fromValue(tag), false);
  if (const auto* group = std::get_if<tags::GroupRef>(&row))
    return Q_EMIT openInNewWindow(QVariant::fromValue(*group), false);
  const tags::ContactRef contact = std::get<tags::ContactRef>(row);
  if (!contact) return;
  // The one-to-one room, made when there is none yet, off the GUI thread.
  QPointer<TagListViewController> weak(this);
  foundation::runOffGuiThread(
      [contact] {
        const qint64 type = contact->isBotAccount() ? 3 : 0;
        ChatRoomPtr room = ChatRoom::readByContactID(contact->contactId(), type);
        if (!room) {
          if (const auto queue = DataBaseManager::instance().getDBQueue())
            queue->inDatabase(
                [&](database::Connection& db) { room = ChatRoom::initWithAccount(contact->accountName, type, db); });
        }
        return room;
      },
      [weak](const ChatRoomPtr& room) {
        if (weak && room) Q_EMIT weak->openInNewWindow(QVariant::fromValue(room), false);
      });
}

void TagListViewController::updateFavorite(const tags::TagListRow& row) {
  const ChatRoomActions::FavoriteObject object = favoriteObject(row);
  const bool next = !ChatRoomActions::favoriteOf(object);
  QPointer<TagListViewController> weak(this);
  ChatRoomActions::updateFavoriteToServer(next, object, [weak, object, next](const QString& failure) {
    if (!weak) return;
    if (!failure.isNull()) return weak->showAlert(failure);
    ChatRoomActions::setFavorite(object, next, [weak] {
      if (weak) weak->loadData();
    });
  });
}

void TagListViewController::leaveGroup(const tags::GroupRef& group) {
  if (!group) return;
  QPointer<TagListViewController> weak(this);
  if (ChatRoomActions::mustAppointNewOwner(group)) {
    return showConfirm(foundation::localized(kAppointOwnerKey), false,
                       [weak, group](PopupAlertViewController*, qint32 i) {
                         if (weak && i == 0) weak->showTransferRoot(group);
                       });
  }
  showConfirm(foundation::localized(kConfirmLeaveKey), false, [weak, group](PopupAlertViewController*, qint32 i) {
    if (!weak || i != 0) return;
    const bool asked = ChatRoomActions::leaveGroup(group, [weak](qint64 status) {
      if (!weak) return;
      if (status == 1 || status == 2 || status == 19 || status == 51) return weak->loadData();
      weak->showAlert(LoginManager::getErrorMsgFromState(status));
    });
    if (!asked) DLogDebug("leave group: no leave handler registered");
  });
}

void TagListViewController::showTransferRoot(const tags::GroupRef& group) {
  if (group && !groupcontacts::inRecord(*group)) {
    // The candidates are the member contacts, read off the GUI thread: the chooser opens once
    // they are in, with the list's mask up meanwhile.
    QPointer<TagListViewController> weak(this);
    groupcontacts::whenRead(
        group, weak, [weak, group] { weak->showTransferRoot(group); },
        [weak](bool loading) { weak->hudShow(loading); });
    return;
  }
  const QString title = foundation::localized(kDesignateOwnerKey);
  auto* window = new CustomTittleWindowController(title, this);
  auto* chooser = new ChooseContactViewController;
  window->setContentViewController(chooser);
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  setChooseForwardWindowController(window);
  QPointer<TagListViewController> weak(this);
  QPointer<CustomTittleWindowController> weakWindow(window);
  chooser->closeWindowCompletion = [weak, weakWindow] {
    if (weak && weakWindow && weak->chooseForwardWindowController() == weakWindow.data())
      weak->setChooseForwardWindowController(nullptr);
  };
  choose::setupOwnerChooser(*chooser, ChatRoomActions::ownerCandidates(group), foundation::localized("btn_ok"));
  chooser->onSendButton = [weak, group](const QList<choose::Entry>& selected) {
    if (!weak || selected.isEmpty()) return;
    const ContactPtr owner = choose::contactOf(selected.first());
    if (!owner) return;
    ChatRoomActions::HandOverCallbacks callbacks;
    callbacks.dataLoading = [weak](bool loading) {
      if (weak) weak->hudShow(loading);
    };
    callbacks.errorAlert = [weak](const QString& text) {
      if (weak) weak->showAlert(text);
    };
    callbacks.completion = [weak] {
      if (weak) weak->loadData();
    };
    ChatRoomActions::doTranferRootAndLeaveTo(owner, group, std::move(callbacks));
  };
  window->show();
  window->raise();
}

void TagListViewController::editContact(const tags::ContactRef& contact) {
  contactprofile::open(this, contact, 0);
}

void TagListViewController::blockContact(const tags::ContactRef& contact) {
  if (!contact) return;
  const QString question = platform::stringWithFormat(QStringLiteral("%@ %@\n\n%@"), foundation::localized(kBlockKey),
                                                      contact->searchKey(), foundation::localized(kBlockInfoKey));
  QPointer<TagListViewController> weak(this);
  showConfirm(question, true, [weak, contact](PopupAlertViewController*, qint32 index) {
    if (!weak || index != 0) return;
    const auto target = ContactTarget::targetWithContact(contact);
    if (!target) return;
    platform::DispatchQueue::global()->async([weak, contact, target] {
      const tags::TagSession session = tags::TagSession::current();
      if (!session.signedIn()) return;
      api::ContactCalls::instance().blockContacts(
          {target->toDictionary()}, session.userId, session.token,
          [weak, contact, session](const api::ReplyData& data, const api::HttpResponse&,
                                   const std::optional<platform::Error>& error) {
            if (!session.stillCurrent()) return;
            const QString failure = ChatRoomActions::requestFailureText(error, data.json);
            if (failure.isNull()) {
              contact->isBlock = true;
              contact->updateBlock();
            }
            platform::DispatchQueue::main()->async([weak, contact, failure] {
              if (!failure.isNull()) {
                if (weak) weak->showAlert(failure);
                return;
              }
              platform::NotificationCenter::defaultCenter().post(
                  foundation::kContactDataUpdateNotification, QVariant(),
                  {{QStringLiteral("updateID"), QVariant::fromValue(contact->contactId().value_or(-1))}});
              if (weak) weak->loadData();
            });
          });
    });
  });
}
