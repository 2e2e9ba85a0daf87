// The summary model's lists: the month marks, the day list and the single-chat list, and the
// display records built from the stored rows.
#include "core/summary/SummaryModel.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/engine/MessageAdapter.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/summary/SummaryTexts.h"
#include "platform/DispatchQueue.h"

namespace st = summarytexts;

namespace {

// The chats that take part: rooms first, then groups, each in the database's order.
struct Chats {
  QList<ChatRoomPtr> rooms;
  QList<GroupInfoPtr> groups;
};

Chats readChats() {
  Chats chats;
  chats.rooms = ChatRoom::listHaveMessageChatRoomsWithoutBadgeAndLastMessage();
  for (const GroupInfoPtr& group : GroupInfo::listHaveMessageGroupsWithoutBadgeAndLastMessage()) {
    // Null groups and groups without a name are left out. The month marks and the day list both
    // take their chats from here, so they leave out the same ones.
    if (group && !group->groupName.isEmpty()) chats.groups.append(group);
  }
  return chats;
}

bool isAnonymous(const GroupInfo& group) {
  // A group without a stored type counts as 0 and so as not anonymous.
  return group.type.value_or(0) == 1;
}

// The user's sender name in a group: the anonymous name in an anonymous group.
QString senderIn(const GroupInfo& group, const QString& account) {
  // The month marks, the day list and the single-chat list all look for the user's own rows by
  // this name. Change it in one place only and a marked day could open to an empty list.
  return isAnonymous(group) ? group.anonymous_name : account;
}

QString timeText(const MessageProtocol& message) {
  // The server's time wins and the local time only fills in for it; a row with neither shows an
  // empty text.
  const std::optional<double> when = message.server_time ? message.server_time : message.time;
  if (!when) return QStringLiteral("");
  // The stored value is in seconds with a fraction, so it is multiplied before the cast: 90061.5
  // becomes 90061500 ms, shown as 01:01 in a UTC time zone.
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*when * 1000.0)).toString(QStringLiteral("HH:mm"));
}

// Shared by room and group rows. A row that yields no record is skipped, so the output can be
// shorter than the number of rows read. The chat must be a GroupInfo when isGroup is true and a
// ChatRoom otherwise, because its type is lost in the void pointer.
template <typename Row>
void appendRecords(SummaryModel::Records& out, const QList<std::shared_ptr<Row>>& rows, bool isGroup,
                   const std::shared_ptr<void>& chat) {
  for (const auto& row : rows) {
    if (SummaryModel::Record record = SummaryModel::createDetailUIModel(row, isGroup, chat)) out.push_back(record);
  }
}

// Reads the database on the calling thread, so it belongs on a background queue. The count applies
// to each chat on its own: with 10, three chats can give up to 30 records.
SummaryModel::Records dayRecords(double date, const QList<int>& kinds, qint64 count) {
  const auto [start, end] = SummaryModel::dayBounds(date);
  const QString account = LoginManager::instance().loginAccountName();
  const Chats chats = readChats();
  SummaryModel::Records records;
  for (const ChatRoomPtr& room : chats.rooms)
    appendRecords(records, room->loadMessagesWithTypes(kinds, start, end, 1, account, 0, count, true), false, room);
  for (const GroupInfoPtr& group : chats.groups) {
    appendRecords(records,
                  group->loadMessagesWithTypes(kinds, start, end, 1, senderIn(*group, account), 0, count, true), true,
                  group);
  }
  return records;
}

}  // namespace

// The value behind alive_ is never read; only its lifetime matters. The model holds the one strong
// reference, so the weak copies in background tasks expire when the model is destroyed.
SummaryModel::SummaryModel(QObject* parent) : DNMRBaseModel(parent), alive_(std::make_shared<int>(0)) {}

std::pair<double, double> SummaryModel::dayBounds(double date) {
  const QDateTime moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date * 1000.0));
  const QDate day = moment.date();
  const QDateTime start = day.startOfDay();
  // The end is the start of the next calendar day, not the start plus 86400 seconds, since a day
  // with a clock change lasts 23 or 25 hours. In a UTC time zone 90061 gives 86400 and 172800.
  const QDateTime end = day.addDays(1).startOfDay();
  return {static_cast<double>(start.toSecsSinceEpoch()), static_cast<double>(end.toSecsSinceEpoch())};
}

std::optional<double> SummaryModel::convertStringToDate(const QString& dayText) {
  // Impossible dates fail here too: "2024-02-30" matches the pattern but is no valid day, so the
  // result is empty.
  const QDate day = QDate::fromString(dayText, QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) return std::nullopt;
  return static_cast<double>(day.startOfDay().toSecsSinceEpoch());
}

void SummaryModel::getAllOverViewCompletionLoadList(std::function<void(const QList<double>& days)> completion) {
  std::weak_ptr<int> alive = alive_;
  platform::DispatchQueue::global()->async([alive, completion] {
    // The first test saves the reading when the model is already gone; the one after the reading
    // drops a result nobody waits for. The task captures no model pointer and uses only static and
    // free functions in between.
    if (alive.expired()) return;
    const QString account = LoginManager::instance().loginAccountName();
    const Chats chats = readChats();
    QStringList texts;
    // The stored rows' days are their exact local calendar days, as the day lists read them.
    for (const ChatRoomPtr& room : chats.rooms) texts += room->getAllFirstChatWithSender(account).days;
    for (const GroupInfoPtr& group : chats.groups)
      texts += group->getAllFirstChatWithSender(senderIn(*group, account)).days;
    QList<double> days;
    for (const QString& text : texts) {
      // A text that is no date is dropped without a sign, while repeated days stay in the list.
      if (const std::optional<double> day = convertStringToDate(text)) days.append(*day);
    }
    if (alive.expired()) return;
    if (completion) completion(days);
  });
}

void SummaryModel::getMessageListByDate(double date, std::function<void(const Records& records)> completion) {
  std::weak_ptr<int> alive = alive_;
  platform::DispatchQueue::global()->async([alive, date, completion] {
    if (alive.expired()) return;
    const Records records = dayRecords(date, st::kDayKinds, st::kDayCount);
    // This test does not keep the model alive. The model can still go away while the completion
    // runs, so a completion must guard whatever it captures.
    if (alive.expired()) return;
    if (completion) completion(records);
  });
}

SummaryModel::Records SummaryModel::loadDetailMessagesNow(const BVMeChatroomUIModel::Ptr& room, double date) {
  Records records;
  if (!room || room->messages().empty()) return records;
  // The first record alone tells which chat to read, so the room model has to hold records of a
  // single chat. An empty room model, or a first record without its chat, gives an empty list.
  const Record& first = room->messages().front();
  if (!first || !first->attachObject) return records;
  const auto [start, end] = dayBounds(date);
  const QString account = LoginManager::instance().loginAccountName();
  if (first->isGroup) {
    // The cast from the void pointer is unchecked: isGroup is the only evidence of the real type,
    // and a wrong flag would be undefined behaviour. createDetailUIModel sets the flag and the
    // chat together.
    const auto group = std::static_pointer_cast<GroupInfo>(first->attachObject);
    appendRecords(records,
                  group->loadMessagesWithTypes(st::kSingleKinds, start, end, 1, senderIn(*group, account), 0, -1, true),
                  true, group);
  } else {
    const auto chatRoom = std::static_pointer_cast<ChatRoom>(first->attachObject);
    appendRecords(records, chatRoom->loadMessagesWithTypes(st::kSingleKinds, start, end, 1, account, 0, -1, true),
                  false, chatRoom);
  }
  return records;
}

void SummaryModel::loadDetailMessages(const BVMeChatroomUIModel::Ptr& room, double date,
                                      std::function<void(const Records& records)> completion) {
  std::weak_ptr<int> alive = alive_;
  // The captured shared pointer keeps the room model alive until the load ends, even if the view
  // lets go of it meanwhile.
  platform::DispatchQueue::global()->async([alive, room, date, completion] {
    if (alive.expired()) return;
    const Records records = loadDetailMessagesNow(room, date);
    if (alive.expired()) return;
    if (completion) completion(records);
  });
}

SummaryModel::Record SummaryModel::createDetailUIModel(const Item& message, bool isGroup,
                                                       const std::shared_ptr<void>& chat) {
  if (!message) return nullptr;
  const int kind = message->messageType.value_or(-1);
  QList<std::shared_ptr<AlbumMedia>> medias;
  // The photos are fetched before the record is built, so an album with none costs no record. An
  // album message that is neither of the two row types ends up with no photos and gives null as
  // well.
  if (kind == foundation::kTypeAlbum) {
    if (const auto row = std::dynamic_pointer_cast<Chat>(message))
      medias = row->medias;
    else if (const auto groupRow = std::dynamic_pointer_cast<GroupChat>(message))
      medias = groupRow->medias;
    if (medias.isEmpty()) return nullptr;
  }
  auto record = std::make_shared<BVMeDetailMessageUIModel>();
  // adapterOf casts this field back without a check, so it must hold a MessageAdapter in every
  // summary record.
  record->oriObject = MessageAdapter::initWithMessage(message);
  record->isGroup = isGroup;
  record->msgType = kind;
  // The default text. checkHTMLMessage may replace it further down, so it has to run after this
  // line.
  record->topString = message->getMessageString();
  record->sortNumber = message->server_time;
  record->subString = timeText(*message);
  record->globalId = message->global_id;
  // Kept so that loadDetailMessagesNow can later read the rest of this chat's day from the record
  // alone.
  record->attachObject = chat;
  if (isGroup) {
    if (const auto group = std::static_pointer_cast<GroupInfo>(chat)) {
      record->isAnonymousGroup = isAnonymous(*group);
      // The key is the group id in decimal, so id 42 gives "42"; for a one-to-one chat it is the
      // contact's account name. A room without a contact leaves the key, the photo and the display
      // name unset.
      record->chatRoomKey = group->groupId ? QString::number(*group->groupId) : QString();
      record->photoKey = group->photoKey;
      record->displayName = group->groupName;
    }
  } else if (const auto room = std::static_pointer_cast<ChatRoom>(chat)) {
    if (const ContactPtr contact = room->ownContact) {
      record->chatRoomKey = contact->accountName;
      record->photoKey = contact->photoKey;
      record->displayName = contact->searchKey();
    }
  }
  checkThumbKey(*record, *message);
  checkHTMLMessage(*record, *message);
  if (kind == foundation::kTypeAlbum) {
    record->isAlbum = true;
    for (const auto& media : medias) {
      // A photo is later acted on as an item of its own, and deleting it asks isGroup() whether
      // its chat is named by a group id or by a contact.
      media->setIsGroup(isGroup);
      record->medias.push_back(media);
    }
  }
  return record;
}

void SummaryModel::checkThumbKey(BVMeDetailMessageUIModel& record, const MessageProtocol& message) {
  if (message.messageType.value_or(-1) != foundation::kTypeImage) return;
  const QJsonObject payload = MiscUtil::receiveJson(message.text()).object();
  // A payload that is no JSON object, or lacks this entry, gives a null key. Messages that are not
  // images never get here and leave the field as it was.
  record.topImageKey = payload.value(QLatin1String(st::kThumbPath)).toString();
}

void SummaryModel::checkHTMLMessage(BVMeDetailMessageUIModel& record, const MessageProtocol& message) {
  if (message.messageType.value_or(-1) != foundation::kTypeText || message.getParseMode() != 1) return;
  // Lives for this one call: no stripped text is carried from one record to the next.
  QString cache;
  record.topString = messagepayload::htmlMessageWithoutTag(message, cache);
}

SummaryModel::Item SummaryModel::messageOf(const BVMeDetailMessageUIModel& record) {
  const auto adapter = adapterOf(record);
  return adapter ? adapter->message() : nullptr;
}

// The cast is unchecked, so pass only records built by createDetailUIModel or ones whose oriObject
// is empty, which give null.
std::shared_ptr<MessageAdapter> SummaryModel::adapterOf(const BVMeDetailMessageUIModel& record) {
  // Summary records always wrap their message in an adapter.
  return std::static_pointer_cast<MessageAdapter>(record.oriObject);
}

std::shared_ptr<AlbumMedia> SummaryModel::albumMediaAt(const BVMeDetailMessageUIModel& record, size_t index) {
  // The index is unsigned, so one upper bound is enough: with three photos 0 to 2 are valid and 3
  // gives null.
  if (!record.isAlbum || index >= record.medias.size()) return nullptr;
  return std::static_pointer_cast<AlbumMedia>(record.medias.at(index));
}
