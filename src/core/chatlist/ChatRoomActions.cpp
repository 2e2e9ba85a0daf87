/*
 * Carries out what the user does to chats in the list: favourite, mute, leave, delete and mark
 * read. Favouriting, muting and deleting change the shared room, group or contact record at once
 * so the list can show it, write to the database on the actions' own queue, and report back on the
 * main thread. Requests to the server go their own way and report a failure text that is null on
 * success. Leaving a group and sending read times depend on handlers registered from outside,
 * which one mutex guards.
 */
#include "core/chatlist/ChatRoomActions.h"

#include <QJsonObject>
#include <mutex>

#include "core/api/calls/ContactCalls.h"
#include "core/api/calls/GroupCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace chatlist {

namespace {

using platform::DispatchQueue;
using platform::NotificationCenter;

constexpr qint64 kOwnerPosition = 11;
constexpr qint64 kAnonymousGroupType = 1;
const QString kTargetBot = QStringLiteral("bot");
const QString kTargetChatroom = QStringLiteral("chatroom");
const QString kTargetPerson = QStringLiteral("person");
const QString kTargetSecretbase = QStringLiteral("secretbase");
const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

// The mutex and the two hook stores are function statics, built on first use, so a hook can be
// registered even while other globals are still being initialised.
std::mutex& hooksMutex() {
  static std::mutex mutex;
  return mutex;
}
ChatRoomActions::LeaveGroupHandler& leaveHandler() {
  static ChatRoomActions::LeaveGroupHandler handler;
  return handler;
}
ChatRoomActions::ReadTimeSenders& readTimeSenders() {
  static ChatRoomActions::ReadTimeSenders senders;
  return senders;
}
ChatRoomActions::ReadTimeSenders currentReadTimeSenders() {
  // Answers a copy, so the senders are later called without the lock held and may register hooks
  // themselves.
  std::lock_guard lock(hooksMutex());
  return readTimeSenders();
}

void onMain(std::function<void()> task) {
  // An empty task is dropped here, which lets the actions pass on an optional done without testing
  // it.
  if (task) DispatchQueue::main()->async(std::move(task));
}

QString key(const char* name) {
  return QString::fromLatin1(name);
}

void postOnMain(const QString& name, const QVariantMap& userInfo = {}) {
  // Name and userInfo are captured by value, since the post runs after the caller has returned.
  DispatchQueue::main()->async(
      [name, userInfo] { NotificationCenter::defaultCenter().post(name, QVariant(), userInfo); });
}

int id32(const std::optional<qint64>& id) {
  // An absent id becomes 0, so callers that must not act on 0 test the id first.
  return id ? static_cast<int>(*id) : 0;
}

std::shared_ptr<database::DatabaseQueue> accountQueue() {
  // Looked up anew on each call, so it follows the account logged in when the task runs. It may be
  // null, and the callers test for that.
  return DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName());
}

// The record of a row as the notifications carry it.
QVariant rowObject(const ChatListRow& row) {
  // A null record falls through to an invalid QVariant, which deleteChat checks before it posts.
  if (auto room = rowRoom(row)) return QVariant::fromValue(room);
  if (auto group = rowGroup(row)) return QVariant::fromValue(group);
  if (auto tag = rowTag(row)) return QVariant::fromValue(tag);
  return {};
}

// Unread album photos and messages of a room or group; marks both read when there are any.
// Answers whether it did.
bool markRead(bool isGroup, int id) {
  // Stays 0 when the account has no database queue; the unread messages then decide alone.
  int unreadAlbum = 0;
  if (auto queue = accountQueue())
    queue->inDatabase(
        [&](database::Connection& db) { unreadAlbum = AlbumMedia::unreadMessagesCount(isGroup, id, db); });
  const int unreadMessages = isGroup ? GroupChat::unreadMessagesByGroup(id) : Chat::unreadMessagesByRoom(id);
  // Both counts must be below 1 to stop here. With 0 messages but 2 unread photos the chat is
  // still marked read, and readChats then sends its read time.
  if (unreadAlbum < 1 && unreadMessages < 1) return false;
  // The photos first: marking the messages asks for the badge count, which must find them read.
  if (auto queue = accountQueue())
    queue->inDatabase([&](database::Connection& db) { AlbumMedia::readMessage(isGroup, id, db); });
  if (isGroup) {
    GroupChat::readGroupChatByGroupID(id);
  } else {
    Chat::readConversationByChatRoomID(id);
  }
  return true;
}

}  // namespace

DispatchQueue::Ptr ChatRoomActions::queue() {
  // Created on the first call and shared by all actions, so their writes keep the order they were
  // asked for: a favourite set and then unset ends unset.
  static const DispatchQueue::Ptr queue = DispatchQueue::create(key(kQueueLabel));
  return queue;
}

QString ChatRoomActions::requestFailureText(const std::optional<platform::Error>& error, const QJsonValue& reply) {
  if (error) {
    // A transport error is judged before the reply, so whatever body came with it is not looked
    // at.
    switch (error->code) {
      case platform::urlerror::kNotConnectedToInternet:
        return foundation::localized(foundation::textkey::kNoNetwork);
      case -599:
      case platform::urlerror::kTimedOut:
      case platform::urlerror::kNetworkConnectionLost:
        return foundation::localized(foundation::textkey::kTimeout);
      default:
        return platform::stringWithFormat("%@ (%ld)", foundation::localized(kUnknownErrorKey), error->code);
    }
  }
  // No error and no reply body: the answer never came, which is a time-out, not status 0.
  if (!reply.isObject()) return foundation::localized(foundation::textkey::kTimeout);
  const qint64 status = api::replyStatus(reply);
  // The empty braces give a null string, which means success; the callers test isNull, not
  // isEmpty. Any other status becomes a text, for example status 5 gives the unknown-error text
  // followed by (5).
  if (status == 1) return {};
  return platform::stringWithFormat("%@ (%d)", foundation::localized(kUnknownErrorKey), status);
}

// ---- Favourites ----

ChatRoomActions::FavoriteObject ChatRoomActions::favoriteObject(const ChatListRow& row) {
  // For a one-to-one room the flag belongs to the contact, so the contact is answered and not the
  // room. A broadcast list or a room without a contact gives monostate, which the functions below
  // treat as nothing to do.
  if (auto group = rowGroup(row)) return group;
  if (auto room = rowRoom(row)) {
    if (room->ownContact) return room->ownContact;
  }
  return std::monostate{};
}

bool ChatRoomActions::favoriteOf(const FavoriteObject& object) {
  // The variant may hold a null pointer, so the type test alone is not enough.
  if (auto* contact = std::get_if<ContactPtr>(&object)) return *contact && (*contact)->favorite;
  if (auto* group = std::get_if<GroupInfoPtr>(&object)) return *group && (*group)->favorite;
  return false;
}

std::optional<QVariantMap> ChatRoomActions::favoriteTarget(const FavoriteObject& object) {
  QString type;
  std::optional<qint64> id;
  if (auto* contact = std::get_if<ContactPtr>(&object); contact && *contact) {
    // The bot test comes first, so a contact that passes both tests goes out as a bot. Each branch
    // takes its id from a different place: a group with groupId 42 gives contactType "chatroom"
    // and targetId 42.
    if ((*contact)->isBotAccount()) {
      type = kTargetBot;
      id = (*contact)->serverBusinessAccountID;
    } else if ((*contact)->isSBAccount()) {
      type = kTargetSecretbase;
      id = LoginManager::instance().user_id();
    } else {
      type = kTargetPerson;
      id = (*contact)->userId;
    }
  } else if (auto* group = std::get_if<GroupInfoPtr>(&object); group && *group) {
    type = kTargetChatroom;
    id = (*group)->groupId;
  } else {
    return std::nullopt;
  }
  // A target without an id goes as -1, as the service's target form writes it.
  return QVariantMap{{QStringLiteral("contactType"), type}, {QStringLiteral("targetId"), id.value_or(-1)}};
}

bool ChatRoomActions::updateFavoriteToServer(bool isFavorite, const FavoriteObject& object,
                                             RequestCompletion completion) {
  const std::optional<QVariantMap> target = favoriteTarget(object);
  // False means that no request was made and completion will not run. After true, completion runs
  // on the main thread with a null text on success. Only the server is told here; setFavorite
  // changes the record and the database.
  if (!target) return false;
  LoginManager& login = LoginManager::instance();
  api::ContactCalls::instance().changeFavoriteContacts(
      {*target}, isFavorite, login.user_id(), login.token(),
      [completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse&,
                                           const std::optional<platform::Error>& error) {
        const QString failure = requestFailureText(error, data.json);
        if (!failure.isNull()) DLogWarn("favorite request failed: %@", failure);
        // The reply's thread is not assumed to be the main one, so the completion is moved there.
        onMain([completion, failure] {
          if (completion) completion(failure);
        });
      });
  return true;
}

void ChatRoomActions::setFavorite(const FavoriteObject& object, bool isFavorite, std::function<void()> done) {
  // At most one of the two gets set. With neither, nothing is written but done still runs.
  ContactPtr contact;
  GroupInfoPtr group;
  if (auto* c = std::get_if<ContactPtr>(&object)) contact = *c;
  if (auto* g = std::get_if<GroupInfoPtr>(&object)) group = *g;
  if (contact) contact->favorite = isFavorite;
  if (group) group->favorite = isFavorite;
  // A view may re-read the record into the shared object before the write runs: the write takes
  // a copy of the choice as made.
  const ContactPtr contactChoice = contact ? contact->copy() : nullptr;
  const GroupInfoPtr groupChoice = group ? std::make_shared<GroupInfo>(*group) : nullptr;
  queue()->async([contactChoice, groupChoice, done = std::move(done)] {
    if (contactChoice) contactChoice->updateFavorite();
    if (groupChoice) groupChoice->updateFavorite();
    onMain(done);
  });
}

// ---- Muting ----

void ChatRoomActions::muteGroup(const GroupInfoPtr& group, std::function<void()> done) {
  // Without a group nothing is queued, so done does not run either.
  if (!group) return;
  group->mute = !group->mute;
  // Written from a copy: a re-read landing in the shared object meanwhile cannot undo the choice.
  const GroupInfoPtr choice = std::make_shared<GroupInfo>(*group);
  queue()->async([group, choice, done = std::move(done)] {
    // Written before the notification is posted, so an observer that re-reads the group from the
    // database finds the new choice. The notification carries the shared group, not the copy.
    choice->updateMute();
    // The hub's immediate update, with the group as the changed room.
    postOnMain(foundation::kMessageUpdatedImmediateNotification,
               {{engine::hub::kChatKey, QVariant::fromValue(group)}, {engine::hub::kTypeKey, kRoomChangedUpdateType}});
    onMain(done);
  });
}

void ChatRoomActions::muteChatRoom(const ChatRoomPtr& room, std::function<void()> done) {
  // A one-to-one chat is muted through its contact. Without one the call ends here and done does
  // not run. No notification is posted for a room, so done is the caller's only signal.
  const ContactPtr contact = room ? room->ownContact : nullptr;
  if (!contact) return;
  contact->mute = !contact->mute;
  const ContactPtr choice = contact->copy();
  queue()->async([choice, done = std::move(done)] {
    choice->updateMute();
    onMain(done);
  });
}

// ---- Leaving ----

QString ChatRoomActions::memberNameInGroup(const GroupInfoPtr& group) {
  // The name by which the group's member list is searched: the account's anonymous name in an
  // anonymous group, the login account otherwise, also for a null group.
  if (group && group->type == kAnonymousGroupType) return group->anonymous_name;
  return LoginManager::instance().loginAccountName();
}

bool ChatRoomActions::mustAppointNewOwner(const GroupInfoPtr& group) {
  if (!group) return false;
  const std::optional<qint64> position =
      platform::checkedInt64(group->memberPositionWithUserName(memberNameInGroup(group)));
  // An unreadable position compares unequal to the owner's, and an unknown member count is taken
  // as 0, so both answer false. An owner alone in the group (count 1) may simply leave; with 2
  // members a new owner is needed.
  return position == kOwnerPosition && group->memberCount.value_or(0) > 1;
}

QList<ContactPtr> ChatRoomActions::ownerCandidates(const GroupInfoPtr& group) {
  QList<ContactPtr> candidates;
  if (!group) return candidates;
  for (const ContactPtr& member : group->getMemberUsers()) {
    if (!member) continue;
    // The present owner cannot be appointed again. A member whose position cannot be read stays a
    // candidate.
    if (platform::checkedInt64(group->memberPositionWithUserName(member->accountName)) == kOwnerPosition) continue;
    candidates.append(member);
  }
  return candidates;
}

bool ChatRoomActions::leaveStatusReloads(qint64 status) {
  return status == 1 || status == 2 || status == 31 || status == 51;
}

void ChatRoomActions::setLeaveGroupHandler(LeaveGroupHandler handler) {
  std::lock_guard lock(hooksMutex());
  leaveHandler() = std::move(handler);
}

bool ChatRoomActions::leaveGroup(const GroupInfoPtr& group, std::function<void(qint64 status)> completion) {
  LeaveGroupHandler handler;
  {
    std::lock_guard lock(hooksMutex());
    // Copied out under the lock and called after it is released, so the handler may take its time
    // or register another one.
    handler = leaveHandler();
  }
  // False, for a null group or a missing handler, means that completion will not run. After true,
  // it runs on the main thread once the handler reports a status, on whatever thread that happens.
  if (!group) return false;
  if (!handler) {
    DLogWarn("leave group %@: no group manager is registered", group->groupId.value_or(-1));
    return false;
  }
  handler(group, [completion = std::move(completion)](qint64 status) {
    onMain([completion, status] {
      if (completion) completion(status);
    });
  });
  return true;
}

void ChatRoomActions::doTranferRootAndLeaveTo(const ContactPtr& member, const GroupInfoPtr& group,
                                              HandOverCallbacks callbacks) {
  // Tested before dataLoading(true), so a call that sends nothing does not leave the loading state
  // switched on. From there on both the failure and the success path switch it off again.
  if (!member || !group || !group->groupId) return;
  if (callbacks.dataLoading) callbacks.dataLoading(true);
  LoginManager& login = LoginManager::instance();
  const bool isAnonymous = group->type == kAnonymousGroupType;
  api::GroupCalls::instance().chatroom_setGroupRootAndLeaveWithUserName(
      login.loginAccountName(), login.token(), *group->groupId, member->userId.value_or(-1), isAnonymous,
      [group, callbacks](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        const QString failure = requestFailureText(error, data.json);
        if (!failure.isNull()) {
          DLogWarn("hand over group %@ failed: %@", group->groupId.value_or(-1), failure);
          // On failure the group's record stays, no notification is posted and completion does not
          // run; errorAlert is the caller's signal.
          onMain([callbacks, failure] {
            if (callbacks.dataLoading) callbacks.dataLoading(false);
            if (callbacks.errorAlert) callbacks.errorAlert(failure);
          });
          return;
        }
        // The account left the group: its row goes, on the actions' queue (never the main thread).
        queue()->async([group, callbacks] {
          group->deleteRecord();
          // Queued only after the record is deleted, so observers that reload on these
          // notifications no longer find the group in the database. Completion comes last, after
          // both posts.
          onMain([group, callbacks] {
            if (callbacks.dataLoading) callbacks.dataLoading(false);
            NotificationCenter& center = NotificationCenter::defaultCenter();
            center.post(foundation::kGroupKickNotification, QVariant(),
                        {{QStringLiteral("group"), QVariant::fromValue(group)}});
            center.post(foundation::kChatlistDataUpdateNotification);
            if (callbacks.completion) callbacks.completion();
          });
        });
      });
}

// ---- Deleting ----

std::optional<QVariantMap> ChatRoomActions::deleteSyncRecord(const ChatListRow& row) {
  // The same key carries different things: a group sends its numeric id, a room its contact's
  // account name. Group 42 gives chatroomName 42 with isGroup true. Broadcast lists have no record
  // to sync.
  if (auto group = rowGroup(row)) {
    if (!group->groupId) return std::nullopt;
    return QVariantMap{{QStringLiteral("chatroomName"), *group->groupId}, {QStringLiteral("isGroup"), true}};
  }
  if (auto room = rowRoom(row)) {
    if (!room->ownContact || room->ownContact->accountName.isEmpty()) return std::nullopt;
    return QVariantMap{{QStringLiteral("chatroomName"), room->ownContact->accountName},
                       {QStringLiteral("isGroup"), false}};
  }
  return std::nullopt;
}

void ChatRoomActions::sendDeleteSyncJob(const QVariantList& records) {
  // An empty list is normal, for example when no deleted chat had an id or account name, and
  // creates no job.
  if (records.isEmpty()) return;
  const QString account = LoginManager::instance().loginAccountName();
  // No time: the job takes the network time, so other devices clear what was there until now.
  if (auto servicer = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account)) {
    servicer->syncDelete_addSetJobWithChatroomInfos(records, std::nullopt);
  } else {
    // Without a servicer for the account, the job is created by the static call, which is told the
    // account's name.
    DNMRIMWebServicer::syncDelete_createChatroomInfoJob(records, std::nullopt, account);
  }
}

void ChatRoomActions::deleteChat(const ChatListRow& row, std::function<void()> done) {
  const std::optional<QVariantMap> record = deleteSyncRecord(row);
  // Holds the same shared record as the row, so observers of the later notification see it with
  // the changes made below.
  const QVariant object = rowObject(row);
  // What the list shows changes now, on the main thread; the rows follow in the background.
  if (auto group = rowGroup(row)) {
    group->lastReceiveMessageId = -1;
    group->showInChatroomList = false;
  } else if (auto room = rowRoom(row)) {
    room->lastMessage = nullptr;
    room->lastReceiveMessageId = ChatRoom::kNoLastMessage;
    room->showInChatroomList = false;
  }
  queue()->async([row, record, object, done = std::move(done)] {
    if (auto group = rowGroup(row)) {
      // Hiding by id needs an id, since id32 would turn a missing one into 0; update runs either
      // way.
      if (group->groupId) GroupChat::hideByGroupid(id32(group->groupId));
      group->update();
      postOnMain(foundation::kUpdateTabbarAppIconBadgeNotification);
    } else if (auto tag = rowTag(row)) {
      tag->clearChat();
    } else if (auto room = rowRoom(row)) {
      room->clearChat();
      if (auto queue = accountQueue())
        queue->inDatabase([&](database::Connection& db) { room->updateLastMsgIDAndShowInChatroom(db); });
    }
    // Broadcast lists are announced too, although they have no sync record. Only a null row is
    // left out.
    if (object.isValid()) postOnMain(foundation::kChatBeDeleteNotification, {{QStringLiteral("object"), object}});
    if (record) sendDeleteSyncJob({*record});
    onMain(done);
  });
}

void ChatRoomActions::deleteChats(const QList<ChatListRow>& rows, std::function<void()> done) {
  // Only rooms and groups are kept. Broadcast lists and null rows are passed over, unlike in
  // deleteChat, and no delete notification is posted for any row, so done is the signal to redraw.
  QList<ChatListRow> handled;
  for (const ChatListRow& row : rows) {
    if (auto group = rowGroup(row)) {
      group->lastReceiveMessageId = -1;
      group->showInChatroomList = false;
      handled.append(row);
    } else if (auto room = rowRoom(row)) {
      room->showInChatroomList = false;
      handled.append(row);
    }
  }
  queue()->async([handled, done = std::move(done)] {
    QVariantList records;
    for (const ChatListRow& row : handled) {
      if (auto group = rowGroup(row)) {
        if (group->groupId) GroupChat::hideByGroupid(id32(group->groupId));
        group->updateLastMessageIDAndShowInChatRoom();
        MessageHooks::postMessageReadUpdate();
      } else if (auto room = rowRoom(row)) {
        room->clearChat();
        if (auto queue = accountQueue())
          queue->inDatabase([&](database::Connection& db) { room->updateLastMsgIDAndShowInChatroom(db); });
      }
      // A chat without a sync record is still deleted on this device and is only missing from the
      // job.
      if (auto record = deleteSyncRecord(row)) records.append(*record);
    }
    // One job for all, with the network time like the single delete (a time of 0 cleared
    // nothing on the other devices).
    sendDeleteSyncJob(records);
    onMain(done);
  });
}

// ---- Marking read ----

void ChatRoomActions::setReadTimeSenders(ReadTimeSenders senders) {
  std::lock_guard lock(hooksMutex());
  readTimeSenders() = std::move(senders);
}

void ChatRoomActions::readChats(const QList<ChatListRow>& rows, std::function<void()> done) {
  // Filtered on the calling thread: groups not joined and records without an id never reach the
  // queue, so id32 below does not turn a missing id into 0.
  QList<ChatListRow> candidates;
  for (const ChatListRow& row : rows) {
    if (auto group = rowGroup(row)) {
      if (!group->isNotJoinGroup() && group->groupId) candidates.append(row);
    } else if (auto room = rowRoom(row)) {
      if (room->chatRoomId()) candidates.append(row);
    }
  }
  queue()->async([candidates, done = std::move(done)] {
    // Taken once for the whole batch, so senders registered while it runs serve only later calls.
    const ReadTimeSenders senders = currentReadTimeSenders();
    QList<ChatListRow> read;
    for (const ChatListRow& row : candidates) {
      if (auto group = rowGroup(row)) {
        // A chat with nothing unread is skipped completely: no read time is sent and its badge is
        // left as it is.
        if (!markRead(true, id32(group->groupId))) continue;
        if (senders.toGroup) {
          senders.toGroup(group);
        } else {
          DLogWarn("read time of group %@ not sent: no group sender is registered", group->groupId.value_or(-1));
        }
        // Added even when no sender is registered, because the chat is already marked read in the
        // database and its badge must follow.
        read.append(row);
      } else if (auto room = rowRoom(row)) {
        if (!markRead(false, id32(room->chatRoomId()))) continue;
        const QString peer = room->ownContact ? room->ownContact->accountName : QString();
        if (senders.toSender) {
          senders.toSender(peer);
        } else {
          DLogWarn("read time of room %@ not sent: no one-to-one sender is registered",
                   room->chatRoomId().value_or(-1));
        }
        read.append(row);
      }
    }
    // The badges belong to records the list shows, so they are reset on the main thread, before
    // done. With nothing marked read, done still runs.
    onMain([read, done] {
      for (const ChatListRow& row : read) {
        if (auto group = rowGroup(row)) group->badge = 0;
        if (auto room = rowRoom(row)) room->badge = 0;
      }
      if (done) done();
    });
  });
}

}  // namespace chatlist
