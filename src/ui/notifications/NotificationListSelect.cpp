// Picking an entry of the notification list: what it opens, and the post fetch.
#include <QJsonObject>

#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/notifications/NotificationContent.h"
#include "ui/notifications/NotificationListServices.h"
#include "ui/notifications/NotificationListTable.h"
#include "ui/notifications/NotificationListViewController.h"

namespace nt = notificationtype;

namespace {

constexpr char kShowKanbanRoomIdKey[] = "D_SHOW_KANBAN_ROOM_ID";
constexpr char kShowKanbanCardIdKey[] = "D_SHOW_KANBAN_CARD_ID";
// Room types for ChatRoom lookups: openContact() chooses between the two, while openPersonChat()
// looks for the person type only.
constexpr qint64 kPersonRoom = 0;
constexpr qint64 kBusinessRoom = 3;

QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

void post(const QString& name, const QVariant& object, const QVariantMap& userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, object, userInfo);
}

// The peer of a one-to-one topic: its second "/"-separated part.
QString peerOfTopic(const QString& topic) {
  // "user/amy" gives "amy". A topic without a slash gives an empty string, which openReminder()
  // takes as nothing to open.
  return topic.split(QLatin1Char('/')).value(1);
}

}  // namespace

// Marks the entry as read before looking at its type, so even a selection that opens nothing
// clears the unread state. The table is reloaded only if the flag really changed.
void NotificationListViewController::didSelectNotificationInfo(const NotificationInfoPtr& info) {
  if (!info || !info->notificationMessage) return;
  NotificationMessage& row = *info->notificationMessage;
  if (row.unread) {
    model_->readNotification(info);
    tableView_->items()->reloadData();
  }
  const QJsonObject content = notificationcontent::object(row);
  const bool isMoment = notificationcontent::isMoment(content);
  switch (row.type) {
    case nt::kContactAdded:
      openContact(row.sender);
      return;
    case nt::kGroupJoined:
    case nt::kAnonymousGroupJoined:
      openGroup(row.group_id);
      return;
    case nt::kKanbanShared: {
      const QString roomId = notificationcontent::kanbanFields(row).roomId;
      // Without a room id nothing is posted, as the receiver would have no board to show.
      if (!roomId.isEmpty())
        post(foundation::kShowKanbanNotification, QVariantMap{{QString::fromLatin1(kShowKanbanRoomIdKey), roomId}});
      return;
    }
    case nt::kKanbanExecutor:
      openKanbanCard(info);
      return;
    // Listed on its own so that it opens nothing; without this case it would fall to the default
    // and might open a chat.
    case nt::kPostEvent704:
      return;
    case nt::kPostLike:
    case nt::kPostPublished:
    case nt::kCommentMention:
    case nt::kPostComment:
    case nt::kCommentReply:
      openPostEntry(info, isMoment);
      return;
    case nt::kReminder:
    case nt::kReminderUnread:
      openReminder(info);
      return;
    // Takes the remaining types, such as mentions, reactions and deletions. A one-to-one entry
    // opens only if the sender is someone else and the message has a global id to go to.
    default:
      if (row.group_id <= 0) {
        if (!row.sender.isEmpty() && row.sender != LoginManager::instance().loginAccountName() && info->chat &&
            info->chat->global_id) {
          openPersonChat(row.sender, info->chat);
        }
      } else if (info->groupInfo) {
        // groupChat can be null here, for instance for a deletion whose message is gone, so
        // receivers of the signal must accept a group without a message.
        Q_EMIT notificationListVCDidSelect(info->groupInfo, info->groupChat);
      }
      return;
  }
}

// The steps build on each other: the contact is added first, its account decides the room type,
// and the notification goes out only once the room exists. The view is not captured, so this
// finishes even if the list is closed meanwhile.
void NotificationListViewController::openContact(const QString& sender) {
  if (sender.isEmpty()) return;
  // Adding the contact and making its room write the database: off the GUI thread.
  platform::DispatchQueue::global()->async([sender] {
    Contact::autoAddContact(sender);
    const qint64 type = Contact::checkAccountNameIsBusinessAccount(sender) ? kBusinessRoom : kPersonRoom;
    if (!ChatRoom::getOrCreateChatRoomByAccountName(sender, type)) return;
    platform::DispatchQueue::main()->async([sender] {
      platform::NotificationCenter::defaultCenter().post(foundation::kLocalNotificationProcessNotification, QVariant(),
                                                         QVariantMap{{QStringLiteral("chat"), sender}});
    });
  });
}

// Reads the group again instead of using the one in the entry, which may be older. A group that is
// gone by now opens nothing.
void NotificationListViewController::openGroup(qint64 groupId) {
  platform::DispatchQueue::global()->async([groupId] {
    const GroupInfoPtr group = GroupInfo::readByGroupID(groupId);
    if (!group || !group->groupId) return;
    const qint64 id = *group->groupId;
    platform::DispatchQueue::main()->async([id] {
      platform::NotificationCenter::defaultCenter().post(foundation::kLocalNotificationProcessNotification, QVariant(),
                                                         QVariantMap{{QStringLiteral("group"), id}});
    });
  });
}

// Unlike openContact() this only looks the room up and does not create it, so a peer without a
// room opens nothing.
void NotificationListViewController::openPersonChat(const QString& peer,
                                                    const std::shared_ptr<MessageProtocol>& message) {
  // The window may be closed while the room is read. The pointer is therefore tested on the main
  // thread, right before the signal is emitted.
  QPointer<NotificationListViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, peer, message] {
    const ChatRoomPtr room = ChatRoom::readByAccountName(peer, kPersonRoom);
    if (!room) return;
    platform::DispatchQueue::main()->async([weakSelf, room, message] {
      if (weakSelf) Q_EMIT weakSelf->notificationListVCDidSelect(room, message);
    });
  });
}

// A group message takes precedence: if its group or an id is missing, nothing opens and the
// one-to-one path is not tried.
void NotificationListViewController::openReminder(const NotificationInfoPtr& info) {
  if (info->groupChat) {
    if (info->groupInfo && info->groupInfo->groupId && info->groupChat->global_id) {
      Q_EMIT notificationListVCDidSelect(info->groupInfo, info->groupChat);
    }
    return;
  }
  if (!info->chat) return;
  const NotificationMessage& row = *info->notificationMessage;
  // A 401 entry's topic lies inside its decoded content, as the list read it.
  QString topic;
  if (row.type == nt::kReminderUnread) {
    if (const auto target = notificationcontent::unreadReminderTarget(row)) topic = target->topic;
  } else {
    topic = notificationcontent::reminderTarget(row).topic;
  }
  const QString peer = peerOfTopic(topic);
  // A reminder in a topic that names the user's own account has no peer to chat with, so it opens
  // nothing.
  if (peer.isEmpty() || peer == LoginManager::instance().loginAccountName() || !info->chat->global_id) return;
  openPersonChat(peer, info->chat);
}

// Without a group the room id is made from both user ids, smaller first, so it comes out the same
// whichever side builds it: own 57 and peer 12 give "12-57", peer 80 gives "57-80". A missing
// contact or user id counts as 0 and gives "0-57".
void NotificationListViewController::openKanbanCard(const NotificationInfoPtr& info) {
  const NotificationMessage& row = *info->notificationMessage;
  const notificationcontent::KanbanFields kanban = notificationcontent::kanbanFields(row);
  QString roomId;
  if (info->groupInfo && info->groupInfo->groupId) {
    roomId = QString::number(*info->groupInfo->groupId);
  } else {
    const qint64 own = LoginManager::instance().user_id();
    const qint64 peer = info->contact ? info->contact->userId.value_or(0) : 0;
    roomId = peer < own ? platform::stringWithFormat("%@-%@", QString::number(peer), QString::number(own))
                        : platform::stringWithFormat("%@-%@", QString::number(own), QString::number(peer));
  }
  QVariantMap card{{QString::fromLatin1(kShowKanbanRoomIdKey), roomId}};
  // The card key is present even without a card id; it then holds an invalid QVariant, which the
  // receiver has to check for.
  card.insert(QString::fromLatin1(kShowKanbanCardIdKey), kanban.cardId ? QVariant(*kanban.cardId) : QVariant());
  post(foundation::kShowCardNotification, card);
}

void NotificationListViewController::openPostEntry(const NotificationInfoPtr& info, bool isMoment) {
  const NotificationMessage& row = *info->notificationMessage;
  // This local hides the post() helper for the rest of the method.
  const notificationcontent::PostFields post = notificationcontent::postFields(row);
  if (post.noteId.isNull()) return;
  const bool hasRefer = !post.referReplyId.isNull();
  switch (row.type) {
    case nt::kCommentMention:
    case nt::kPostComment:
      // A refer id means the comment answers another one: refer 4 and reply 9 open main reply 4
      // with sub reply 9. Without it the comment is itself the main reply, so 9 is passed as main
      // and there is no sub reply.
      if (hasRefer) {
        openPostDetailVC(post.noteId, post.referReplyId, post.replyId, isMoment);
      } else {
        openPostDetailVC(post.noteId, post.replyId, QString(), isMoment);
      }
      return;
    case nt::kCommentReply:
      // Here a missing refer id drops the reply id as well, and the post opens without pointing at
      // a comment.
      openPostDetailVC(post.noteId, hasRefer ? post.referReplyId : QString(), hasRefer ? post.replyId : QString(),
                       isMoment);
      return;
    // Likes and published posts concern the post as a whole, so no reply is passed.
    default:
      openPostDetailVC(post.noteId, QString(), QString(), isMoment);
      return;
  }
}

// A cached post opens at once, without the HUD or a request. The service hooks may be unset, so
// each is tested before it is called.
void NotificationListViewController::openPostDetailVC(const QString& noteId, const QString& mainReplyId,
                                                      const QString& subReplyId, bool isMoment) {
  const notificationlist::Services services = notificationlist::services();
  if (services.getPostByCache) {
    if (const std::optional<QJsonObject> cached = services.getPostByCache(noteId)) {
      Q_EMIT notificationListVCDidSelectPost(*cached, mainReplyId, subReplyId);
      return;
    }
  }
  // Stays up until postFetched() takes it down, so the reply has to get there on failure as well
  // as on success.
  hudShow(true);
  QPointer<NotificationListViewController> weakSelf(this);
  LoginManager& login = LoginManager::instance();
  api::PostCalls::instance().getPostWithUserID(
      QString::number(login.user_id()), login.token(), noteId,
      [weakSelf, isMoment, mainReplyId, subReplyId](const api::ReplyData& data, const api::HttpResponse&,
                                                    const std::optional<platform::Error>& error) {
        // The reply and error code are copied out here because the callback's arguments are
        // references and the main queue's block runs later. The widgets are then touched on the
        // main thread only.
        const QJsonObject reply = data.object();
        const std::optional<qint64> code = error ? std::optional<qint64>(error->code) : std::nullopt;
        platform::DispatchQueue::main()->async([weakSelf, reply, code, isMoment, mainReplyId, subReplyId] {
          if (weakSelf) weakSelf->postFetched(reply, code, isMoment, mainReplyId, subReplyId);
        });
      });
}

void NotificationListViewController::postFetched(const QJsonObject& reply, const std::optional<qint64>& errorCode,
                                                 bool isMoment, const QString& mainReplyId, const QString& subReplyId) {
  // Comes before any of the returns below; otherwise a failed fetch would leave the HUD on screen.
  hudShow(false);
  if (errorCode) {
    const qint64 code = *errorCode;
    if (code == -1009) {
      showAlert(text("msg_no_network"));
    } else if (code == -599 || code == -1001 || code == -1005) {
      showAlert(text("msg_timeout"));
    } else {
      // Other codes are appended to the text so the user can report them: code 500 ends in
      // "(500)".
      showAlert(platform::stringWithFormat("%@ (%ld)", text("msg_unknown_error"), code));
    }
    return;
  }
  // A status that is missing or no integer becomes -1, so a malformed reply is not taken for a
  // success.
  const qint64 status = reply.value(QLatin1String("status")).toInteger(-1);
  const QString missing = isMoment ? text(kNoMomentKey) : text(kNoPostKey);
  if (status == 1) {
    const QJsonObject note = reply.value(QLatin1String("note")).toObject();
    // A success without a note ends silently: there is nothing to open and no alert is shown.
    if (note.isEmpty()) return;
    const notificationlist::Services services = notificationlist::services();
    // Without the isPublicPost hook no post counts as public, so the check below lets it through.
    const bool isPublic = services.isPublicPost && services.isPublicPost(note);
    // With moments switched off, a public post is reported with the same text as a missing one,
    // and it is neither opened nor put in the cache.
    if (!showMomment_ && isPublic) {
      showAlert(missing);
      return;
    }
    Q_EMIT notificationListVCDidSelectPost(note, mainReplyId, subReplyId);
    // Storing the note lets a later selection of the same post be served by getPostByCache() in
    // openPostDetailVC() while the cache still holds it.
    if (services.setPostToCache) services.setPostToCache(note);
    return;
  }
  if (status == kStatusPostMissing) {
    showAlert(missing);
    return;
  }
  showAlert(platform::stringWithFormat("%@ (%d)", text("msg_unknown_error"), status));
}
