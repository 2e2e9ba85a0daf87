// Post and album notices (700 to 702, 710 to 715): the whole payload is stored as the row's
// text and the row finished with the notice steps; each kind has its own keys and its own rule
// for the desktop notification.
#include <QJsonObject>
#include <QStringList>

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"
#include "core/rooms/ChatRoom.h"

using namespace receiving::media;

namespace {

// Each rule narrows a base condition that handleNotice checks first: the notice is not the
// account's own and its group or room was found. Even Always does not announce an own notice.
enum class NotifyRule { UnreadOnly, CommentOnOwnPost, Always, OneToOneOnly };
// Selects the notification's message: the row's display string, the raw stored payload text, or an
// empty string.
enum class NotifyText { DisplayString, StoredText, Empty };

// One table entry describes how a kind of notice is treated, and handleNotice reads its behaviour
// from it. The constants below fill the fields by position, so moving or inserting a field means
// changing each of them.
struct NoticeMember {
  // A payload lacking one of these keys causes the row to be deleted. An empty list accepts every
  // payload.
  QStringList required;
  // Keys of the author added to the contacts: name, display name, photo key (empty: none).
  QString authorName;
  // Used only when authorName is set; a null authorName switches off the whole contact step.
  QString authorDisplayName;
  QString authorPhotoKey;
  NotifyRule rule;
  NotifyText text;
  int notifyKind;  // 0: the row's own kind
};

const NoticeMember kPostAdd{{"note_id", "msg", "creator_name"},
                            "creator_name",
                            "creator_display_name",
                            QString(),
                            NotifyRule::UnreadOnly,
                            NotifyText::DisplayString,
                            0};
// Differs from an added post only in also requiring like_count.
const NoticeMember kPostShare{{"note_id", "msg", "creator_name", "like_count"},
                              "creator_name",
                              "creator_display_name",
                              QString(),
                              NotifyRule::UnreadOnly,
                              NotifyText::DisplayString,
                              0};
// Here the text is announced as StoredText, which is the whole payload as prepareNotice wrote it
// into the row, not just comment_msg.
const NoticeMember kPostComment{{"note_id", "comment_msg", "creator_name"},
                                "creator_name",
                                "creator_display_name",
                                QString(),
                                NotifyRule::CommentOnOwnPost,
                                NotifyText::StoredText,
                                0};
// These payloads spell their keys in camel case, unlike the post notices, and this is the one
// entry that names a photo key. Two handlers below use it.
const NoticeMember kAlbumNotice{{"noteId", "type", "payload"},
                                "creatorName",
                                "creatorDisplayName",
                                "creatorPhotoKey",
                                NotifyRule::Always,
                                NotifyText::DisplayString,
                                0};
// Without required keys or an author, the payload is stored as it comes and no contact is added.
// The fixed kind replaces the row's own in the notification, whichever album change arrived.
const NoticeMember kAlbumChange{
    {}, QString(), QString(), QString(), NotifyRule::OneToOneOnly, NotifyText::Empty, foundation::kTypeAlbumItemsAdded};

// Runs a notice from check to acknowledgement. Required keys are tested before anything is
// changed, so a rejected payload adds no contact and moves no last message. After that the row is
// filled, written and made the last message, and only then are the notification rule and the
// handing on applied.
void handleNotice(DNMRIMMessageReceiveServicer& servicer, const NoticeMember& member,
                  const DNMRIMMessageReceiveServicer::RowPtr& row, const QJsonObject& info, database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  for (const QString& key : member.required) {
    if (!present(info, key)) {
      servicer.deleteChat(row, db);
      return;
    }
  }
  if (!member.authorName.isNull()) {
    // A kind without a photo key passes a null photo, so the payload is not searched with a null
    // key.
    const QString photoKey =
        member.authorPhotoKey.isNull() ? QString() : foundation::stringExistForKey(info, member.authorPhotoKey);
    servicer.autoAddContactByName(foundation::stringExistForKey(info, member.authorName),
                                  foundation::stringExistForKey(info, member.authorDisplayName), photoKey, db);
  }
  // Has to come before the writes below: it sets the text, the show flag, the send status and
  // possibly the read count that they store.
  const bool mine = prepareNotice(servicer, row, info);

  QString roomKey;
  if (row->isGroup()) {
    record.updateSendStatusAndTextAndShow(db);
    if (row->readCount.value_or(0) == 1) record.updateReadCount(db);
    if (const GroupInfoPtr group = servicer.getGroupInfoFromCacheOrDB(row->chatroomId, db)) {
      group->updateLastMessageID(record.group, db);
      // An unknown group leaves the key empty. The row is still stored, handed on and
      // acknowledged, but not announced.
      roomKey = group->getServerChatroomFormat();
    }
  } else {
    // Only the row handed on loses its key id; the stored column keeps it.
    record.chat->hashID.reset();
    record.updateSendStatusAndTextAndShow(db);
    if (row->readCount.value_or(0) == 1) record.updateReadCount(db);
    if (const ChatRoomPtr room = servicer.getChatroomFromCacheOrDB(row->chatroomId, db)) {
      room->updateLastMessageID(record.chat, db);
      // A one-to-one chat is keyed by the sender's name, so a row with no sender ends up without a
      // key and is not announced.
      roomKey = row->sender;
    }
  }

  bool notify = !mine && !roomKey.isEmpty();
  // Taken after prepareNotice on purpose, since a message already read on another device has its
  // count set to 1 there.
  const bool unread = row->readCount.value_or(0) == 0;
  switch (member.rule) {
    case NotifyRule::UnreadOnly:
      notify = notify && unread;
      break;
    case NotifyRule::CommentOnOwnPost:
      // For account "ann", an unread comment by "bob" is announced when creator_name is "ann", and
      // stays silent when it is "cid".
      notify = notify && unread && foundation::stringExistForKey(info, "creator_name") == servicer.userName();
      break;
    case NotifyRule::Always:
      break;
    case NotifyRule::OneToOneOnly:
      notify = notify && !row->isGroup();
      break;
  }
  if (notify) {
    QString message;
    if (member.text == NotifyText::DisplayString) message = row->getMessageString();
    if (member.text == NotifyText::StoredText) message = row->text();
    if (member.text == NotifyText::Empty) message = QString("");
    // Zero means no override: an added post is announced under its own message type, an album
    // change under the kind fixed in its table entry.
    const int kind = member.notifyKind != 0 ? member.notifyKind : row->messageType.value_or(0);
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(
        notificationFor(*row, roomKey, kind, message, servicer.userName()), db);
  }
  // Album changes (712 to 715) change the boards the kanban overview shows.
  const int kind = row->messageType.value_or(0);
  // Both ends are included, and the test relies on the album change kinds being consecutive
  // numbers. A kind added outside this range would not reload the boards.
  if (servicer.needUIUpdate() && kind >= foundation::kTypeAlbumItemsDeleted &&
      kind <= foundation::kTypeAlbumCoverChanged)
    reloadKanbanBoards(servicer.userName());
  // Every stored notice is handed on, whatever the notification rule decided; the rule governs
  // only the scheduled local notification.
  handOver(servicer, row);
  servicer.decodeSuccess_sendAckWithGlobalId(row->global_id, row->sender);
}

}  // namespace

void DNMRIMMessageReceiveServicer::decodeSuccess_handlePostAddMessageDeocdeSuccess(const RowPtr& row,
                                                                                   const QJsonObject& info,
                                                                                   database::Connection& db) {
  handleNotice(*this, kPostAdd, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handlePostShareMessageDeocdeSuccess(const RowPtr& row,
                                                                                     const QJsonObject& info,
                                                                                     database::Connection& db) {
  handleNotice(*this, kPostShare, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handlePostCommentMessageDeocdeSuccess(const RowPtr& row,
                                                                                       const QJsonObject& info,
                                                                                       database::Connection& db) {
  handleNotice(*this, kPostComment, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleCreatNoteMessageDeocdeSuccess(const RowPtr& row,
                                                                                     const QJsonObject& info,
                                                                                     database::Connection& db) {
  handleNotice(*this, kAlbumNotice, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleAddAlbumPhotoMessageDeocdeSuccess(const RowPtr& row,
                                                                                         const QJsonObject& info,
                                                                                         database::Connection& db) {
  handleNotice(*this, kAlbumNotice, row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleNoteMessageDeocdeSuccess(const RowPtr& row,
                                                                                const QJsonObject& info,
                                                                                database::Connection& db) {
  // The handler does not look at which album change it got; the row's message type decides that
  // inside handleNotice.
  handleNotice(*this, kAlbumChange, row, info, db);
}
