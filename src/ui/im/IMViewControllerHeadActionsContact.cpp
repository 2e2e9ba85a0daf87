// The settings menu's actions that change the service's and the local data: unfriending,
// blocking and deleting all chats, and the checked write of the peer's row they share.
//
// Requests read the session and start off the GUI thread; their replies come back to it holding
// the view weakly. Local writes run on the room-actions queue, which writes through the account's
// database queue, so the GUI thread never waits for either.
#include <QFont>

#include "core/api/calls/ContactCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/RichText.h"
#include "ui/chat/ChatConfirmText.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewPins.h"

using chatlist::ChatRoomActions;
using platform::DispatchQueue;

namespace {

const QString kBotTarget = QStringLiteral("bot");
const QString kPersonTarget = QStringLiteral("person");

QString unknownError() {
  return foundation::localized(imhead::kUnknownErrorKey);
}

using chatconfirm::twoLineConfirm;

void postContactUpdate(const std::optional<qint64>& contactId) {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kContactDataUpdateNotification, QVariant(),
      {{QString::fromLatin1(Contact::kUpdateIDKey), QVariant::fromValue(contactId.value_or(-1))}});
}

// A reply handed to the GUI thread, where `handle` runs with the failure text (null: success)
// while the view lives.
using ReplyHandler = void (IMViewController::*)(const QString& failure);
void replyOnMain(const QPointer<IMViewController>& view, ReplyHandler handle, const QString& failure) {
  DispatchQueue::main()->async([view, handle, failure] {
    if (view) (view.data()->*handle)(failure);
  });
}

api::DataCompletion replyCompletion(const QPointer<IMViewController>& view, ReplyHandler handle) {
  return [view, handle](const api::ReplyData& data, const api::HttpResponse&,
                        const std::optional<platform::Error>& error) {
    const QString failure = ChatRoomActions::requestFailureText(error, data.json);
    if (!failure.isNull()) DLogWarn("contact request failed: %@", failure);
    replyOnMain(view, handle, failure);
  };
}

// A failed reply is shown; a successful one gives a copy of the peer to write the change into
// (null without a peer).
std::shared_ptr<Contact> peerCopyOnSuccess(IMViewController& vc, const QString& failure) {
  if (!failure.isNull()) {
    vc.showAlert(failure);
    return nullptr;
  }
  const std::shared_ptr<Contact> peer = vc.peerContact();
  return peer ? peer->copy() : nullptr;
}

}  // namespace

void IMViewController::storePeer(const std::shared_ptr<Contact>& copy, std::function<void(Contact&)> write,
                                 std::function<bool(const Contact& stored)> holds,
                                 std::function<void(IMViewController&, const std::shared_ptr<Contact>&, bool)> apply,
                                 std::function<void()> announce) {
  QPointer<IMViewController> weakSelf(this);
  ChatRoomActions::queue()->async([weakSelf, copy, write, holds, apply, announce] {
    write(*copy);
    // The record's writes report nothing: what the row holds afterwards tells.
    const std::shared_ptr<Contact> stored = Contact::readByContactDBId(copy->contactId());
    const bool ok = stored && holds(*stored);
    if (!ok) DLogError("contact %@ was not stored", copy->contactId().value_or(-1));
    DispatchQueue::main()->async([weakSelf, stored, ok, apply, announce] {
      if (weakSelf) apply(*weakSelf, stored, ok);
      if (ok && announce) announce();
    });
  });
}

// ---- Unfriending ----

void IMViewController::onMenuRemoveButton(QAction* /*item*/) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  const RichText message =
      twoLineConfirm(foundation::shownFormat("%@ %@", foundation::localized(imhead::kUnfriendKey), peer->searchKey()),
                     foundation::localized(imhead::kUnfriendInfoKey));
  QPointer<IMViewController> weakSelf(this);
  showConfirmUseAttributedString(message, [weakSelf](PopupAlertViewController*, qint32 index) {
    if (!weakSelf || index != 0) return;
    const std::shared_ptr<Contact> current = weakSelf->peerContact();
    if (!current) return;
    const QString target = current->accountName;
    const bool bot = current->isBotAccount();
    DispatchQueue::global()->async([weakSelf, target, bot] {
      LoginManager& login = LoginManager::instance();
      const QString userName = login.loginAccountName();
      const QString token = login.token();
      // Without these the call sends nothing and never answers.
      if (target.isEmpty() || userName.isEmpty() || token.isEmpty()) {
        DLogWarn("unfriend: no contact or no signed-in account");
        return replyOnMain(weakSelf, &IMViewController::unfriendReplied, unknownError());
      }
      api::DataCompletion completion = replyCompletion(weakSelf, &IMViewController::unfriendReplied);
      if (bot) {
        api::ContactCalls::instance().removeBot(target, userName, token, std::move(completion));
      } else {
        api::ContactCalls::instance().removeContact(target, userName, token, std::move(completion));
      }
    });
  });
}

void IMViewController::unfriendReplied(const QString& failure) {
  const std::shared_ptr<Contact> copy = peerCopyOnSuccess(*this, failure);
  if (!copy) return;
  copy->status = imhead::kUnfriendedStatus;
  copy->isFriend = false;
  const std::optional<qint64> contactId = copy->contactId();
  storePeer(
      copy,
      [](Contact& c) {
        c.updateStatus();
        c.updateFriend();
      },
      [](const Contact& stored) { return stored.status == imhead::kUnfriendedStatus && !stored.isFriend; },
      [](IMViewController& vc, const std::shared_ptr<Contact>& stored, bool ok) {
        const std::shared_ptr<Contact> current = vc.peerContact();
        if (current && stored && current->contactId() == stored->contactId()) {
          current->status = stored->status;
          current->isFriend = stored->isFriend;
        }
        if (!ok) {
          vc.showAlert(unknownError());
          return;
        }
        vc.loadData();
        // The add-contact bar offers adding the peer again.
        vc.updateAddContactView();
      },
      [contactId] { postContactUpdate(contactId); });
}

// ---- Blocking ----

void IMViewController::onMenuBlockButton(QAction* /*item*/) {
  requestBlockChange(true);
}

void IMViewController::onUnBlockButton() {
  requestBlockChange(false);
}

void IMViewController::requestBlockChange(bool block) {
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer) return;
  const bool bot = peer->isBotAccount();
  const std::optional<qint64> targetId = imhead::knownId(bot ? peer->serverBusinessAccountID : peer->userId);
  // A target without an id would block or unblock nobody.
  if (!targetId) {
    DLogWarn("block: the contact has no id to block");
    showAlert(unknownError());
    return;
  }
  const QVariantMap target{{QStringLiteral("contactType"), bot ? kBotTarget : kPersonTarget},
                           {QStringLiteral("targetId"), *targetId}};
  QPointer<IMViewController> weakSelf(this);
  DispatchQueue::global()->async([weakSelf, target, block] {
    LoginManager& login = LoginManager::instance();
    const qint64 userId = login.user_id();
    const QString token = login.token();
    const auto replied = block ? &IMViewController::blockReplied : &IMViewController::unBlockReplied;
    // Without these the call sends nothing and never answers.
    if (userId <= 0 || token.isEmpty()) {
      DLogWarn("block: no signed-in account");
      return replyOnMain(weakSelf, replied, unknownError());
    }
    if (block)
      api::ContactCalls::instance().blockContacts({target}, userId, token, replyCompletion(weakSelf, replied));
    else
      api::ContactCalls::instance().unBlockContacts({target}, userId, token, replyCompletion(weakSelf, replied));
  });
}

void IMViewController::blockReplied(const QString& failure) {
  applyBlockReply(failure, true);
}

void IMViewController::unBlockReplied(const QString& failure) {
  applyBlockReply(failure, false);
}

void IMViewController::applyBlockReply(const QString& failure, bool block) {
  const std::shared_ptr<Contact> copy = peerCopyOnSuccess(*this, failure);
  if (!copy) return;
  copy->isBlock = block;
  const std::optional<qint64> contactId = copy->contactId();
  const ChatRoomPtr room = roomInfo;
  storePeer(
      copy, [](Contact& c) { c.updateBlock(); }, [block](const Contact& stored) { return stored.isBlock == block; },
      [](IMViewController& vc, const std::shared_ptr<Contact>& stored, bool ok) {
        const std::shared_ptr<Contact> current = vc.peerContact();
        if (current && stored && current->contactId() == stored->contactId()) current->isBlock = stored->isBlock;
        if (!ok) {
          vc.showAlert(unknownError());
          return;
        }
        // The header and the input bar follow the new state at once.
        vc.updateHeadView();
        vc.updateAddContactView();
        vc.loadData();
      },
      [room, contactId] {
        platform::NotificationCenter::defaultCenter().post(
            foundation::kMessageUpdatedImmediateNotification, QVariant(),
            {{engine::hub::kChatKey, QVariant::fromValue(room)},
             {engine::hub::kTypeKey, ChatRoomActions::kRoomChangedUpdateType}});
        postContactUpdate(contactId);
      });
}

// ---- Deleting all chats ----

void IMViewController::onMenuDeleteAllChatsButton(QAction* /*item*/) {
  const RichText message = twoLineConfirm(foundation::localized(imhead::kDeleteAllChatsKey),
                                          foundation::localized(imhead::kDeleteAllInfoKey));
  QPointer<IMViewController> weakSelf(this);
  showConfirmUseAttributedString(message, [weakSelf](PopupAlertViewController*, qint32 index) {
    if (weakSelf && index == 0) weakSelf->deleteAllChats();
  });
}

void IMViewController::deleteAllChats() {
  if (!roomInfo) return;
  const std::optional<QVariantMap> record = ChatRoomActions::deleteSyncRecord(chatlist::ChatListRow(roomInfo));
  roomInfo->lastMessage = nullptr;
  roomInfo->lastReceiveMessageId = ChatRoom::kNoLastMessage;
  roomInfo->showInChatroomList = false;
  // The records are written from a copy, so nothing reads the shown room while it changes.
  const auto room = std::make_shared<ChatRoom>(*roomInfo);

  // What the user sees goes at once.
  messages.clear();
  haveMoreOldMessage = false;
  haveMoreNewMessage = false;
  reloadMessageTable();
  // The pin notices go with the records: the list forgets them now.
  pins().pinChats.clear();
  pins().pinTableViewReload();
  dateTipView_->hide();

  QPointer<IMViewController> weakSelf(this);
  ChatRoomActions::queue()->async([weakSelf, room, record] {
    room->clearChat();
    bool written = false;
    bool cleared = false;
    const auto queue =
        DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName());
    if (queue) {
      queue->inDatabase([&](database::Connection& db) {
        room->updateLastMsgIDAndShowInChatroom(db);
        written = db.lastErrorCode() == 0 && db.changes() == 1;
        // Nothing the room lists may stay shown (the announcement room keeps no Message rows).
        cleared = room->type == ChatRoom::kTypeAnnounce || !room->getLastMessageFromDBAndDataBase(db);
      });
    }
    const bool ok = written && cleared;
    if (ok) {
      // The account's other devices clear the chat too, now or at the servicer's next start.
      if (record) ChatRoomActions::sendDeleteSyncJob({*record});
    } else {
      DLogError("delete all chats of room %@ failed", room->chatRoomId().value_or(-1));
    }
    DispatchQueue::main()->async([weakSelf, ok] {
      if (!weakSelf || ok) return;
      weakSelf->showAlert(unknownError());
      // The rows come back as the database has them.
      weakSelf->loadData();
    });
  });
}
