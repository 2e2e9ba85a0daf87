// DNMRIMMessageReceiveServicer, processMessage_: read receipts of one-to-one conversations and the
// due dates of received messages.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"

namespace {

using receiving::isGivenTime;

// The status an own message reaches once the peer read it; statuses are only raised.
int readStatusForKind(int kind, int status) {
  // Starts at 4, which also serves the kinds the switch does not list.
  int read = 4;
  switch (kind) {
    case Chat::kTypeImage:
      read = 5;
      break;
    case Chat::kTypeVideo:
      read = 6;
      break;
    case Chat::kTypeFile:
      read = 4;
      break;
    case Chat::kTypeGif:
      read = 2;
      break;
    case Chat::kTypeSticker:
    case Chat::kTypeContactCard:
      read = 3;
      break;
    default:
      break;
  }
  // Takes the larger of the two: an image at 3 goes to 5, while a GIF already at 4 stays there
  // although its read value is 2.
  return status < read ? read : status;
}

// The peer's read receipt in the room: its own rows it turns read raised, their read-to-delete
// timers started, and the room's read time kept. With a mark, only the rows past it are looked at.
// Either way the room's mark moves to this receipt.
void applyPeerReadTime(DNMRIMMessageReceiveServicer& self, double readTime, const ChatRoomPtr& room,
                       QHash<int, records::ReadReceiptMark>& marks, bool pastMark, database::Connection& db) {
  // The room id is dereferenced unchecked, so the caller must have ruled out a room without one.
  const int roomId = static_cast<int>(*room->chatRoomId());
  const QString account = self.userName();
  const auto mark = marks.constFind(roomId);
  // The new mark pairs this receipt's time with the last row id as it stands before the unread
  // rows are read.
  const records::ReadReceiptMark next{readTime, Chat::lastRowIdWithDB(db)};
  // Without an earlier mark for the room, even a receipt that asks for the rows past it falls back
  // to the full selection.
  const QList<ChatPtr> unread = pastMark && mark != marks.constEnd()
                                    ? Chat::userUnreadMsgByTime(readTime, roomId, account, *mark, db)
                                    : Chat::userUnreadMsgByTime(readTime, roomId, account, db);
  // Must come after the selection: inserting into the hash can invalidate the iterator that *mark
  // is read through. It runs even when no unread row was found.
  marks.insert(roomId, next);
  if (!unread.isEmpty()) {
    // Raises the stored rows in one statement; the loop below then sets the matching status on the
    // loaded objects, so that interface updates show it.
    Chat::updateSelfMsgReadStatusByTime(readTime, roomId, account, db);
    const bool needUIUpdate = self.needUIUpdate();
    for (const ChatPtr& chat : unread) {
      chat->sendStatus = readStatusForKind(chat->messageType.value_or(-1), chat->sendStatus.value_or(0));
      // The countdown runs from the receipt's time, not from the moment the receipt is processed
      // here.
      if (chat->isReadToDeleteMsg()) receiving::startBurnCountdown(chat, readTime, db);
      // Queued after the status is set, so the pushed object already carries it.
      if (needUIUpdate) MessageHooks::pushMessageNeedUpdateInQueue(chat);
    }
  }
  // Outside the branch above: the read time is stored even when no row turned read.
  room->lastReadTime = readTime;
  room->updateLastReadTimeWithDB(db);
}

}  // namespace

void DNMRIMMessageReceiveServicer::processMessage_processRceiveReadTime(double readTime, const QString& sender) {
  applyPeerReadTimeInRoom(readTime, sender, true);
}

// Passing false makes the selection ignore the mark, so older rows are considered again. The mark
// is still replaced, and the next ordinary receipt continues from this one.
void DNMRIMMessageReceiveServicer::processMessage_processRceiveReadTimeOverWholeRoom(double readTime,
                                                                                     const QString& sender) {
  applyPeerReadTimeInRoom(readTime, sender, false);
}

// Shared by both entry points. The lambda holds copies of the arguments, so it does not depend on
// the caller's references.
void DNMRIMMessageReceiveServicer::applyPeerReadTimeInRoom(double readTime, const QString& sender, bool pastMark) {
  if (!isGivenTime(readTime) || sender.isEmpty()) return;
  receiving::inAccountTransaction(
      *this, [readTime, sender, pastMark](DNMRIMMessageReceiveServicer& self, database::Connection& db) {
        // Only person rooms: a service account's read time is not applied.
        const ChatRoomPtr room = ChatRoom::readByAccountName(sender, ChatRoom::kTypePerson, db);
        // An unknown sender's receipt is dropped without leaving a mark. This check also covers
        // the unchecked room id in applyPeerReadTime.
        if (!room || !room->chatRoomId()) return;
        applyPeerReadTime(self, readTime, room, self.readReceiptMarks_, pastMark, db);
      });
}

void DNMRIMMessageReceiveServicer::processMessage_syncReadCountByTime(double readTime, const QString& receiver,
                                                                      bool notifyUpdate) {
  // The account's own name is refused as receiver, besides a missing time or an empty name.
  if (!isGivenTime(readTime) || receiver.isEmpty() || receiver == userName()) return;
  receiving::inAccountTransaction(
      *this, [readTime, receiver, notifyUpdate](DNMRIMMessageReceiveServicer& self, database::Connection& db) {
        // The lookup needs a room type, and the name decides it. Unlike the peer's receipts, this
        // also covers business rooms.
        const qint64 roomType =
            Contact::checkAccountNameIsBusinessAccount(receiver) ? ChatRoom::kTypeBusiness : ChatRoom::kTypePerson;
        const ChatRoomPtr room = ChatRoom::readByAccountName(receiver, roomType, db);
        if (!room || !room->chatRoomId()) return;
        const int roomId = static_cast<int>(*room->chatRoomId());
        // Album photos and chat rows are brought up to the same read time in one transaction.
        AlbumMedia::updateMsgReadCountByTime(readTime, receiver, roomId, false, db);
        Chat::updateMsgReadCountByTime(readTime, receiver, roomId, self.userName(), false, db);
        // Posted once for the whole room, and only if both the servicer and the caller want
        // interface updates.
        if (self.needUIUpdate() && notifyUpdate) MessageHooks::postMessageReadUpdate();
      });
}

// The payload's "duedate", in milliseconds, becomes the cap; without that key the lifetime alone
// decides.
double DNMRIMMessageReceiveServicer::processMessage_duedateWithMessage(const QJsonObject& payloadDic,
                                                                       std::optional<qint64> serverTime,
                                                                       const ChatRoomPtr& room, bool /*selfMsg*/) {
  return processMessage_duedateWithCap(foundation::integerExistForKey(payloadDic, QStringLiteral("duedate")),
                                       serverTime, room);
}

// The due date is the start time plus the shortest lifetime, brought forward by the cap if that is
// earlier. With a server time of 1700000000000 ms and a lifetime of 604800 s it is 1700604800; a
// cap of 1700086400999 ms makes it 1700086400.
double DNMRIMMessageReceiveServicer::processMessage_duedateWithCap(std::optional<qint64> cap,
                                                                   std::optional<qint64> serverTime,
                                                                   const ChatRoomPtr& room) {
  receiving::PageChecks* const page = pageChecks();
  // While a page is being processed its own lifetime value is used; otherwise the account's
  // preference is looked up.
  double lifetime = static_cast<double>(
      page ? page->autoDeleteTime() : AccountPreferenceManager::instance().getAutoDeleteTimeByAccountName(userName()));
  const ContactPtr contact = room ? room->ownContact : nullptr;
  const double contactLifetime = contact ? static_cast<double>(contact->msgDeleteTime.value_or(0)) : 0;
  // A contact's lifetime can only shorten the account's, and 0 means it has none: 86400 replaces
  // 604800, but 2592000 does not.
  if (contactLifetime != 0 && contactLifetime < lifetime) lifetime = contactLifetime;
  const double serverSeconds = static_cast<double>(serverTime.value_or(0)) / 1000.0;
  // A missing server time reads as 0, and the network clock then supplies the start.
  double due = serverSeconds != 0 ? serverSeconds + lifetime
                                  : platform::NetworkClock::sharedNetworkClock().networkDate() + lifetime;
  // The sender's cap, in whole seconds.
  bool capped = false;
  if (cap) {
    // Integer division comes before the conversion, so the cap's milliseconds are cut off, not
    // rounded.
    const double capSeconds = static_cast<double>(*cap / 1000);
    if (capSeconds < due) {
      due = capSeconds;
      capped = true;
    }
  }
  // A page's rows share their lifetime: there only a row's own cap is worth a line.
  if (!page || capped)
    DLogInfo("processMessage_duedateWithMessage min %f, %@", due, contact ? contact->accountName : QString());
  return due;
}
