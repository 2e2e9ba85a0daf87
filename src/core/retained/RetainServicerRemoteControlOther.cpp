// DNMRIMRetainMessageServicer: leaving a group, new friends and messages the service could not
// parse, as remote controls.
#include "core/api/calls/GroupCalls.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/retained/RemoteControlSupport.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"

using namespace retained;
using foundation::stringExistForKey;

namespace {

const QString kUserNameKey = QStringLiteral("userName");
const QString kPhoneKey = QStringLiteral("phone");
const QString kPhotoKeyKey = QStringLiteral("photoKey");
const QString kDisplayNameKey = QStringLiteral("displayName");
const QString kGlobalIdKey = QStringLiteral("globalId");
// Passed to localized() for the notice's text, whereas the keys above name fields in a remote
// control's content.
const QString kNewFriendTextKey = QStringLiteral("msg_talk_to_new_friend");

using foundation::kTypeAnnouncement;

constexpr qint64 kPersonRoomType = 0;
// The check uses >=, so a difference of 29 days is still taken up and one of 30 is already old.
constexpr qint64 kOldAnnounceDays = 30;

// The status a message goes back to when the service could not parse it: the one before its
// publishing step was confirmed. Other kinds keep theirs.
std::optional<int> statusBeforeConfirm(std::optional<int> messageType) {
  switch (messageType.value_or(-1)) {
    case Chat::kTypeText:
    case Chat::kTypeVoice:
    case Chat::kTypeFile:
      return 1;
    case Chat::kTypeImage:
      return 2;
    case Chat::kTypeVideo:
      return 3;
    case Chat::kTypeGif:
      // Here -1 is a status that gets written to the row; it differs from the empty result below,
      // which leaves sendStatus as it was.
      return -1;
    case Chat::kTypeSticker:
    case Chat::kTypeContactCard:
      return 0;
    default:
      return std::nullopt;
  }
}

// Sent by this account from this device: the only messages a parser failure may touch.
template <typename Row>
bool sentHere(const Row& row, const DNMRIMRetainMessageServicer& servicer) {
  // The isEmpty tests keep a row without sender or device id from matching an account name or uuid
  // that happens to be empty as well.
  return !row.sender.isEmpty() && row.sender == servicer.userName() && !row.fromUUID.isEmpty() &&
         row.fromUUID == servicer.uuid();
}

// Serves Chat and GroupChat rows alike. A null row, meaning the lookup found nothing, is simply
// passed over.
template <typename Row>
void resetStatus(const std::shared_ptr<Row>& row, const DNMRIMRetainMessageServicer& servicer) {
  if (!row || !sentHere(*row, servicer)) return;
  if (const auto status = statusBeforeConfirm(row->messageType)) row->sendStatus = *status;
  // The row is written for kinds without an earlier status too, then with the sendStatus it
  // already had.
  inDatabase(servicer.userName(), [&](database::Connection& db) { row->updateSendStatusAndTextWithDB(db); });
}

}  // namespace

// Leaves by asking the service to kick the account itself. The stored group is not touched here;
// success only fetches the personal remote controls. Without a groupId, or once the servicer is
// gone or terminated, completion is not called.
void DNMRIMRetainMessageServicer::selfLeaveGroupId(std::optional<qint64> groupId, LeaveCompletion completion) {
  if (!groupId) return;
  auto self = std::make_shared<Contact>();
  self->accountName = userName();
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  // The callback holds the servicer weakly, so a pending request does not keep it alive.
  api::GroupCalls::instance().kickUser(
      {self}, *groupId, userName(), token(), [weak, completion](qint64 status, const QJsonValue&) {
        const auto servicer = runningServicer(weak);
        if (!servicer) return;
        if (status == kSuccess) {
          DLogInfo("kick self sucess");
          servicer->remoteControl_getPersonalRemoteControl();
        } else {
          DLogWarn("self leave group fail status %d", status);
        }
        if (!completion) return;
        // Runs on the main queue for success and failure alike, with the service's status and a
        // null JSON value in place of the reply's.
        platform::DispatchQueue::main()->async([completion, status] { completion(status, QJsonValue()); });
      });
}

// Stores one notice in the conversation with a new friend. False means the record lacks something
// it needs or names the account itself; true also covers records skipped on purpose, such as old
// or repeated ones.
bool DNMRIMRetainMessageServicer::foundNewFriendRemoteControl(const AnnouncePtr& announce) {
  if (!announce->time || !announce->announceId) return false;
  if (MiscUtil::daysBetweenDate(*announce->time, platform::NetworkClock::sharedNetworkClock().networkDate()) >=
      kOldAnnounceDays) {
    DLogInfo("Receive old announce more 30 days, return");
    return true;
  }
  const auto content = remote::content(announce);
  if (!content) return false;
  const QString friendName = stringExistForKey(*content, kUserNameKey);
  const QString phone = stringExistForKey(*content, kPhoneKey);
  const QString photoKey = stringExistForKey(*content, kPhotoKeyKey);
  const QString displayName = stringExistForKey(*content, kDisplayNameKey);
  // phone only has to be non-null, so an empty one passes, while friendName needs at least one
  // character.
  if (phone.isNull() || friendName.isEmpty()) return false;
  // The account is nobody's new friend of itself.
  if (friendName.compare(userName(), Qt::CaseInsensitive) == 0) return false;
  // Only a groupID set to -1 goes on. An unset one compares unequal to -1 too, and so ends here as
  // handled.
  if (announce->groupID != -1) return true;
  DLogInfo("check save announce announce id %lld sender %@", *announce->announceId, announce->sender);

  const QString account = userName();
  const qint64 trId = *announce->announceId;
  const double trTime = *announce->time;
  // Looked up in this servicer's account, which need not be the signed-in one.
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account);
  if (!pool) return true;
  bool exists = false;
  // The notice below takes its tr_id and tr_time from these same values, which is what lets a
  // repeated announce be recognised.
  pool->inDatabase(
      [&](database::Connection& db) { exists = Chat::readTrid(trId, trTime, friendName.toLower(), db) != nullptr; });
  if (exists) return true;
  DLogInfo("not create announce id %lld sender %@", trId, announce->sender);

  // Stays null unless the row was really created, so each early return in the block below also
  // suppresses the push to the views.
  ChatPtr notice;
  inDatabase(account, [&](database::Connection& db) {
    // Has to come before the read, which would otherwise find no contact for a name the account
    // has not met yet.
    autoAddContactByName(friendName, displayName, photoKey, db);
    const ContactPtr contact = Contact::readByAccountName(friendName, db);
    if (!contact) return;
    const auto room = ChatRoom::getOrCreateChatRoomByAccountName(contact->accountName, kPersonRoomType, db);
    // A room that already has a last message gets no notice: it only opens a conversation that is
    // still empty.
    if (!room || !room->chatRoomId() || room->getLastMessageFromDBAndDataBase(db)) return;
    auto chat = std::make_shared<Chat>();
    chat->messageType = kTypeAnnouncement;
    chat->chatroomId = static_cast<int>(*room->chatRoomId());
    chat->sender = contact->accountName;
    chat->show = 1;
    // All three times come from the announce, so a notice delivered late keeps the moment of the
    // event rather than that of its arrival.
    chat->time = trTime;
    chat->server_time = trTime;
    chat->tr_time = trTime;
    chat->tr_id = trId;
    chat->readCount = 1;
    chat->sendStatus = announce->type;
    chat->setText(foundation::localized(kNewFriendTextKey));
    if (!chat->createWithDB(db)) return;
    // Follows the successful write, so the room is not pointed at a notice that was not stored.
    room->updateLastMessageID(chat, db);
    notice = chat;
  });
  if (notice && needUIUpdate()) IMManager::instance().pushMessageIncommingInQueue(notice);
  return true;
}

// Puts a message the service could not parse back to its earlier send status. An id of 0 or below
// is refused like a missing one.
bool DNMRIMRetainMessageServicer::handleParserFailRemoteControl(const AnnouncePtr& announce) {
  const auto content = remote::content(announce);
  if (!content) return false;
  const auto globalId = remote::idIn(*content, kGlobalIdKey);
  if (!globalId || *globalId <= 0) return false;
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(userName());
  if (!pool) return true;
  ChatPtr chat;
  GroupChatPtr groupChat;
  // The id alone does not tell a person's message from a group's, so both kinds are looked up and
  // either may be null. The pool is read-only, so the changes wait for resetStatus, which writes
  // through the account's queue.
  pool->inDatabase([&](database::Connection& db) {
    chat = Chat::readByGlobalID(*globalId, 1, db);
    groupChat = GroupChat::readByGlobalID(*globalId, 1, db);
  });
  resetStatus(chat, *this);
  resetStatus(groupChat, *this);
  return true;
}
