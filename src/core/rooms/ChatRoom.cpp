// The room row: reading and filling a record, creation, the lookups, the one-statement writes,
// the last message, deletion and clearing, and delete times.
#include "core/rooms/ChatRoom.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/ScheduleMessage.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoomLastMessages.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;

namespace {

const char kInsertSQL[] =
    "INSERT INTO ChatRoom (last_update_time, input_text, last_msg_id, type, contact_id, last_read_time, "
    "background_file_name) VALUES(?, ?, ?, ?, ?, ?, ?)";
const char kReadByContactSQL[] = "SELECT * FROM ChatRoom WHERE contact_id=? AND type = ?";
const char kReadByIdSQL[] = "SELECT * FROM ChatRoom WHERE id=?";
const char kContactNameSQL[] =
    "SELECT A1.account_name FROM Contact A1, ChatRoom A2 Where A1.id = A2.contact_id AND A2.id = ?";
const char kUpdateSQL[] =
    "UPDATE ChatRoom SET last_update_time = ?, last_msg_id = ?, type = ?, contact_id = ?, last_read_time = ?, "
    "background_file_name = ? WHERE id = ?";
const char kUpdateShowAndTimeSQL[] = "UPDATE ChatRoom SET last_update_time = ?, show = ? WHERE id = ?";
const char kUpdateShowAndLastMsgSQL[] = "UPDATE ChatRoom SET show = ?, last_msg_id = ? WHERE id = ?";
const char kUpdateLastMsgAndTimeSQL[] = "UPDATE ChatRoom SET last_update_time = ?, last_msg_id = ? WHERE id = ?";
const char kUpdateDraftAndTimeSQL[] = "UPDATE ChatRoom SET input_text = ?, draft_server_time = ? WHERE id = ?";
const char kUpdateDraftSQL[] = "UPDATE ChatRoom SET input_text = ? WHERE id = ?";
const char kUpdateLastReadSQL[] = "UPDATE ChatRoom SET last_read_time = ? WHERE id = ?";
const char kUpdateBackgroundSQL[] = "UPDATE ChatRoom SET background_file_name = ? WHERE id = ?";
const char kDeleteSQL[] = "DELETE FROM ChatRoom WHERE id=?";
const char kExpiredByDeleteTimeSQL[] =
    "SELECT * FROM Message WHERE msg_type<>? AND msg_type<>? AND chat_room_id = ? AND (server_time <= ? OR "
    "(server_time ISNULL AND time <= ?))";
const char kLaterThanDeleteTimeSQL[] =
    "SELECT * FROM Message WHERE msg_type<>? AND msg_type<>? AND chat_room_id = ? AND (server_time > ? OR "
    "(server_time ISNULL AND time > ?))";
const char kRemoveByDeleteTimeSQL[] = "UPDATE Message SET msg_type = ?, msg = ?, show = ? WHERE id = ?";
const char kUpdateDuedateSQL[] = "UPDATE Message SET duedate = ? WHERE id = ?";

// Update type of the message hub for a changed read state.
constexpr int kReadStateUpdateType = 3;

void setChatListFlag() {
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

QString text(const ResultSet& rs, const char* column) {
  return rs.stringForColumn(QString::fromLatin1(column));
}
std::optional<double> date(const ResultSet& rs, const char* column) {
  const QString name = QString::fromLatin1(column);
  if (rs.columnIsNull(name)) return std::nullopt;
  return rs.doubleForColumn(name);
}
std::optional<qint64> optionalNumber(const ResultSet& rs, const char* column) {
  const QString name = QString::fromLatin1(column);
  if (rs.columnIsNull(name)) return std::nullopt;
  return rs.longLongIntForColumn(name);
}

// A message's place in time: its server time, else its local time.
std::optional<double> sortTime(const MessageProtocol& message) {
  return message.server_time ? message.server_time : message.time;
}

double nowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

int roomId32(const std::optional<qint64>& id) {
  return static_cast<int>(id.value_or(0));
}

}  // namespace

// --- Derived values and reading ---

bool ChatRoom::favorite() const {
  return ownContact ? ownContact->favorite : false;
}

QString ChatRoom::getInputTextString() const {
  if (inputText.isEmpty()) return QStringLiteral("");
  const QJsonDocument doc = MiscUtil::receiveJson(inputText);
  return doc.object().value(QStringLiteral("text")).toString(QStringLiteral(""));
}

void ChatRoom::setDataWithDBResult(const ResultSet& rs, bool haveContact) {
  chatRoomId_ = optionalNumber(rs, "RoomID");
  lastReceiveMessageId = rs.longLongIntForColumn(QStringLiteral("last_msg_id"));
  type = rs.longLongIntForColumn(QStringLiteral("type"));
  bgFileName = text(rs, "background_file_name");
  lastUpdateTime = date(rs, "last_update_time");
  lastReadTime = date(rs, "last_read_time");
  inputText = text(rs, "input_text");
  showInChatroomList = rs.boolForColumn(QStringLiteral("show"));
  if (!getInputTextString().isEmpty()) {
    draftServerTime = date(rs, "draft_server_time");
    if (!draftServerTime) draftServerTime = nowSeconds();
  } else {
    draftServerTime.reset();
  }
  contactId = optionalNumber(rs, "contact_id");
  if (haveContact) {
    auto contact = std::make_shared<Contact>();
    contact->setDataWithDBResult(rs);
    contact->setID(contactId);
    ownContact = contact;
    searchKey = contact->searchKey();
  }
}

bool ChatRoom::isEqual(const DNMRModelProtocol& other) const {
  const auto* room = dynamic_cast<const ChatRoom*>(&other);
  if (!room) return false;
  if (room == this) return true;
  if (!room->ownContact || !ownContact) return false;
  return room->ownContact->contactId() == ownContact->contactId();
}

QVariantList ChatRoom::insertValues() const {
  return {bindValue(lastUpdateTime), bindValue(inputText),    lastReceiveMessageId, type,
          bindValue(contactId),      bindValue(lastReadTime), bindValue(bgFileName)};
}

// --- Creation ---

ChatRoomPtr ChatRoom::getOrCreateChatRoomByAccountName(const QString& accountName, qint64 type, Connection& db) {
  Contact::autoAddContact(accountName, std::nullopt, db);
  if (ChatRoomPtr room = readByAccountName(accountName, type, db)) return room;
  return initWithAccount(accountName, type, db);
}

ChatRoomPtr ChatRoom::getOrCreateChatRoomByAccountName(const QString& accountName, qint64 type) {
  return records::fromWriteQueue<ChatRoomPtr>(
      [&](Connection& db) { return getOrCreateChatRoomByAccountName(accountName, type, db); });
}

ChatRoomPtr ChatRoom::initWithAccount(const QString& accountName, qint64 type, Connection& db) {
  auto room = std::make_shared<ChatRoom>();
  room->type = type;
  if (ContactPtr contact = Contact::readByAccountName(accountName.toLower(), db)) {
    room->contactId = contact->contactId();
    room->ownContact = contact;
  }
  if (db.executeUpdate(QString::fromLatin1(kInsertSQL), room->insertValues())) room->chatRoomId_ = db.lastInsertRowId();
  setChatListFlag();
  return room;
}

ChatRoomPtr ChatRoom::initWithAccount(const QString& accountName, qint64 type) {
  auto room = std::make_shared<ChatRoom>();
  room->type = type;
  if (ContactPtr contact = Contact::readByAccountName(accountName.toLower())) {
    room->contactId = contact->contactId();
    room->ownContact = contact;
  }
  // The caller sees the failure as the room's missing id.
  if (!room->create()) DLogWarn("room of %@ not stored", accountName);
  return room;
}

bool ChatRoom::create() {
  bool ok = false;
  records::inWriteQueue([&](Connection& db) {
    ok = db.executeUpdate(QString::fromLatin1(kInsertSQL), insertValues());
    if (ok) chatRoomId_ = db.lastInsertRowId();
  });
  setChatListFlag();
  return ok;
}

// --- Lookups ---

namespace {

// Reads every row into one room (the last row's values stand), its id from column id.
ChatRoomPtr readRooms(Connection& db, const char* sql, const QVariantList& args) {
  rooms::LastMessageHold::settle(db);
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  ChatRoomPtr room;
  while (rs.next()) {
    if (!room) room = std::make_shared<ChatRoom>();
    room->setDataWithDBResult(rs, false);
    room->setID(rs.longLongIntForColumn(QStringLiteral("id")));
  }
  rs.close();
  return room;
}

// The stored last message and the badge, as the lookups by contact and id fill them.
void fillLastMessage(ChatRoom& room, Connection& db) {
  if (room.lastReceiveMessageId == ChatRoom::kNoLastMessage) return;
  if (room.type == ChatRoom::kTypeAnnounce) {
    room.lastAnnounce = Announce::read(room.lastReceiveMessageId, db);
  } else {
    room.lastMessage = Chat::read(room.lastReceiveMessageId, db);
  }
}

void fillLastMessageAndBadge(ChatRoom& room, Connection& db) {
  fillLastMessage(room, db);
  room.badge = Chat::unreadMessagesByRoom(roomId32(room.chatRoomId()), db);
}

}  // namespace

void ChatRoom::fillFullLastMessage(Connection& db, bool withAlbumBadge) {
  if (lastReceiveMessageId == kNoLastMessage) return;
  const int roomId = roomId32(chatRoomId_);
  if (type == kTypeAnnounce) {
    lastAnnounce = Announce::read(lastReceiveMessageId, db);
    badge = Announce::unreadAnnouncesByRoom(roomId, db);
    if (lastAnnounce && lastAnnounce->time) lastUpdateTime = lastAnnounce->time;
    return;
  }
  lastMessage = Chat::read(lastReceiveMessageId, db);
  if (!lastMessage || lastMessage->chatroomId.value_or(0) != roomId) {
    // The stored id points elsewhere: show the room's real last message (the row stays as it is).
    if (ChatPtr last = getLastMessageFromDBAndDataBase(db)) {
      lastMessage = last;
      lastReceiveMessageId = last->chatId().value_or(kNoLastMessage);
    }
  }
  badge = Chat::unreadMessagesByRoom(roomId, db);
  if (withAlbumBadge) badge += AlbumMedia::unreadMessagesCount(false, roomId, db);
  if (lastMessage) {
    if (std::optional<double> when = sortTime(*lastMessage)) lastUpdateTime = when;
  }
}

ChatRoomPtr ChatRoom::readByAccountName(const QString& accountName) {
  return readByAccountName(accountName, 0);
}

ChatRoomPtr ChatRoom::readByAccountName(const QString& accountName, qint64 type) {
  ContactPtr contact = Contact::readByAccountName(accountName);
  if (!contact) return nullptr;
  return records::fromReadPool<ChatRoomPtr>([&](Connection& db) -> ChatRoomPtr {
    ChatRoomPtr room = readRooms(db, kReadByContactSQL, {bindValue(contact->contactId()), type});
    if (!room) return nullptr;
    room->ownContact = contact;
    fillLastMessageAndBadge(*room, db);
    return room;
  });
}

ChatRoomPtr ChatRoom::readByAccountName(const QString& accountName, qint64 type, Connection& db) {
  ContactPtr contact = Contact::readByAccountName(accountName, db);
  if (!contact) return nullptr;
  ChatRoomPtr room = readRooms(db, kReadByContactSQL, {bindValue(contact->contactId()), type});
  if (!room) return nullptr;
  room->ownContact = Contact::readByContactDBId(room->contactId, db);
  room->fillFullLastMessage(db, false);
  return room;
}

ChatRoomPtr ChatRoom::readByContactID(std::optional<qint64> contactId, qint64 type, Connection& db) {
  if (!contactId) return nullptr;
  ContactPtr contact = Contact::readByContactDBId(contactId, db);
  if (!contact) return nullptr;
  ChatRoomPtr room = readRooms(db, kReadByContactSQL, {*contactId, type});
  if (!room) return nullptr;
  room->ownContact = contact;
  fillLastMessageAndBadge(*room, db);
  return room;
}

ChatRoomPtr ChatRoom::readByContactID(std::optional<qint64> contactId, qint64 type) {
  return records::fromReadPool<ChatRoomPtr>([&](Connection& db) { return readByContactID(contactId, type, db); });
}

ChatRoomPtr ChatRoom::readByID(std::optional<qint64> roomId) {
  return records::fromReadPool<ChatRoomPtr>([&](Connection& db) { return readByID(roomId, db); });
}

ChatRoomPtr ChatRoom::readByID(std::optional<qint64> roomId, Connection& db) {
  ChatRoomPtr room = readRooms(db, kReadByIdSQL, {bindValue(roomId)});
  if (!room) return nullptr;
  room->ownContact = Contact::readByContactDBId(room->contactId, db);
  if (room->ownContact) room->searchKey = room->ownContact->searchKey();
  fillLastMessageAndBadge(*room, db);
  return room;
}

ChatRoomPtr ChatRoom::simpleReadByID(std::optional<qint64> roomId) {
  return records::fromReadPool<ChatRoomPtr>([&](Connection& db) -> ChatRoomPtr {
    ChatRoomPtr room = readRooms(db, kReadByIdSQL, {bindValue(roomId)});
    if (!room) return nullptr;
    fillLastMessage(*room, db);
    room->ownContact = Contact::readByContactDBId(room->contactId, db);
    return room;
  });
}

ChatRoomPtr ChatRoom::simpleReadByID(std::optional<qint64> roomId, Connection& db) {
  return readRooms(db, kReadByIdSQL, {bindValue(roomId)});
}

void ChatRoom::updateNewPropertyFromDB() {
  records::inWriteQueue([this](Connection& db) {
    ResultSet rs = db.executeQuery(QString::fromLatin1(kReadByIdSQL), {bindValue(chatRoomId_)});
    while (rs.next()) {
      lastReceiveMessageId = rs.longLongIntForColumn(QStringLiteral("last_msg_id"));
      lastUpdateTime = date(rs, "last_update_time");
      inputText = text(rs, "input_text");
      contactId = optionalNumber(rs, "contact_id");
      type = rs.longLongIntForColumn(QStringLiteral("type"));
      ownContact = Contact::readByContactDBId(contactId, db);
      bgFileName = text(rs, "background_file_name");
    }
    rs.close();
    fillFullLastMessage(db, true);
  });
}

QString ChatRoom::getChatroomContactNameByChatRoomID(std::optional<qint64> roomId, Connection& db) {
  ResultSet rs = db.executeQuery(QString::fromLatin1(kContactNameSQL), {bindValue(roomId)});
  QString name;
  while (rs.next()) name = text(rs, "account_name");
  rs.close();
  return name;
}

// --- One-statement updates ---

bool ChatRoom::updateWithDB(Connection& db) {
  rooms::LastMessageHold::settle(db);
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                                   {bindValue(lastUpdateTime), lastReceiveMessageId, type, bindValue(contactId),
                                    bindValue(lastReadTime), bindValue(bgFileName), bindValue(chatRoomId_)});
  setChatListFlag();
  return ok;
}

namespace {

// Runs the block with the room on the write queue, unless the room has gone meanwhile. A room
// not held by a shared_ptr is used as it is.
void withRoomInWriteQueue(ChatRoom* room, const std::function<void(ChatRoom&, Connection&)>& block) {
  std::weak_ptr<ChatRoom> weak = room->weak_from_this();
  const bool shared = !weak.expired();
  records::inWriteQueue([&](Connection& db) {
    if (!shared) {
      block(*room, db);
      return;
    }
    if (ChatRoomPtr held = weak.lock()) block(*held, db);
  });
}

}  // namespace

void ChatRoom::update() {
  withRoomInWriteQueue(this, [](ChatRoom& room, Connection& db) {
    if (!room.updateWithDB(db)) DLogWarn(records::kNotUpdatedLog, QStringLiteral("ChatRoom"));
  });
}

void ChatRoom::updateShowInChatroomListAndLastUpdateTime(Connection& db) {
  rooms::LastMessageHold::settle(db);
  db.executeUpdate(QString::fromLatin1(kUpdateShowAndTimeSQL),
                   {bindValue(lastUpdateTime), showInChatroomList ? 1 : 0, bindValue(chatRoomId_)});
  setChatListFlag();
}

void ChatRoom::updateLastMsgIDAndShowInChatroom(Connection& db) {
  rooms::LastMessageHold::settle(db);
  db.executeUpdate(QString::fromLatin1(kUpdateShowAndLastMsgSQL),
                   {showInChatroomList ? 1 : 0, lastReceiveMessageId, bindValue(chatRoomId_)});
}

void ChatRoom::updateLastMsgIDAndTimeWithDB(Connection& db) {
  rooms::LastMessageHold::settle(db);
  storeLastMessage(chatRoomId_.value_or(0), lastReceiveMessageId, lastUpdateTime, db);
}

void ChatRoom::storeLastMessage(qint64 roomId, qint64 lastMessageId, std::optional<double> lastUpdateTime,
                                Connection& db) {
  db.executeUpdate(QString::fromLatin1(kUpdateLastMsgAndTimeSQL), {bindValue(lastUpdateTime), lastMessageId, roomId});
  setChatListFlag();
}

void ChatRoom::updateLastMsgIDAndTime() {
  records::inWriteQueue([this](Connection& db) { updateLastMsgIDAndTimeWithDB(db); });
}

void ChatRoom::updateInpuTextAndDraftTimeWithDB(Connection& db) {
  db.executeUpdate(QString::fromLatin1(kUpdateDraftAndTimeSQL),
                   {bindValue(inputText), bindValue(draftServerTime), bindValue(chatRoomId_)});
}

void ChatRoom::updateInpuText() {
  records::inWriteQueue([this](Connection& db) {
    db.executeUpdate(QString::fromLatin1(kUpdateDraftSQL), {bindValue(inputText), bindValue(chatRoomId_)});
  });
}

void ChatRoom::updateLastReadTimeWithDB(Connection& db) {
  db.executeUpdate(QString::fromLatin1(kUpdateLastReadSQL), {bindValue(lastReadTime), bindValue(chatRoomId_)});
}

void ChatRoom::updateLastReadTime() {
  records::inWriteQueue([this](Connection& db) { updateLastReadTimeWithDB(db); });
}

void ChatRoom::updateChatBGFileName() {
  records::inWriteQueue([this](Connection& db) {
    db.executeUpdate(QString::fromLatin1(kUpdateBackgroundSQL), {bindValue(bgFileName), bindValue(chatRoomId_)});
  });
}

// --- Last message ---

void ChatRoom::updateLastMessageID(const ChatPtr& message, Connection& db) {
  rooms::LastMessageHold* const hold = chatRoomId_ ? rooms::LastMessageHold::on(db) : nullptr;
  if (!hold) {
    if (weighLastMessage(message, nullptr, db)) updateLastMsgIDAndTimeWithDB(db);
    return;
  }
  constexpr auto kTable = rooms::LastMessageHold::Table::ChatRoom;
  if (weighLastMessage(message, hold->held(kTable, *chatRoomId_), db)) {
    const qint64 roomId = *chatRoomId_;
    const rooms::LastMessageHold::Held held{lastReceiveMessageId, lastUpdateTime};
    hold->keep(kTable, roomId, held, [roomId, held](Connection& handle) {
      storeLastMessage(roomId, held.lastMessageId, held.lastUpdateTime, handle);
    });
  }
}

bool ChatRoom::weighLastMessage(const ChatPtr& message, const rooms::LastMessageHold::Held* held, Connection& db) {
  if (!message) return false;
  const std::optional<double> when = sortTime(*message);
  // The stored row decides, not this copy: another copy of the room (the send and receive paths
  // each hold their own) may have moved the last message on since this one was read. A row held
  // back stands for the stored one.
  if (held) {
    if (held->lastMessageId != lastReceiveMessageId) {
      lastReceiveMessageId = held->lastMessageId;
      lastUpdateTime = held->lastUpdateTime;
      canUseTimeCheck = false;
    }
  } else {
    ResultSet stored = db.executeQuery(
        QStringLiteral("SELECT last_msg_id, last_update_time FROM ChatRoom WHERE id = ?"), {bindValue(chatRoomId_)});
    if (stored.next() && !stored.columnIsNull(0) && stored.longLongIntForColumn(0) != lastReceiveMessageId) {
      lastReceiveMessageId = stored.longLongIntForColumn(0);
      lastUpdateTime = date(stored, "last_update_time");
      canUseTimeCheck = false;
    }
    stored.close();
  }
  bool older = false;
  if (canUseTimeCheck) {
    older = when && lastUpdateTime && *when < *lastUpdateTime;
  } else if (ChatPtr current = Chat::read(lastReceiveMessageId, db)) {
    const double mine = when.value_or(0);
    const double theirs = sortTime(*current).value_or(0);
    if (mine == theirs) {
      older = message->time.value_or(0) < current->time.value_or(0);
    } else {
      older = mine < theirs;
    }
  }
  if (older) return false;
  lastReceiveMessageId = message->chatId().value_or(kNoLastMessage);
  lastUpdateTime = when;
  canUseTimeCheck = true;
  return true;
}

void ChatRoom::updateLastMessageID(const ChatPtr& message) {
  withRoomInWriteQueue(this, [&](ChatRoom& room, Connection& db) { room.updateLastMessageID(message, db); });
}

// --- Deletion and clearing ---

bool ChatRoom::deleteWithDB(Connection& db) {
  rooms::LastMessageHold::settle(db);
  const int roomId = roomId32(chatRoomId_);
  bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(chatRoomId_)});
  ok = ScheduleMessage::deleteWithDB(db, roomId) && ok;
  if (type == kTypeAnnounce) {
    Announce::deleteByChatRoomid(roomId, db);
  } else {
    Chat::hideByChatRoomid(roomId, db);
  }
  return ok;
}

bool ChatRoom::deleteRecord() {
  bool ok = false;
  const bool ran = records::inWriteQueue([&](Connection& db) {
    ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(chatRoomId_)});
    ok = ScheduleMessage::deleteWithDB(db, roomId32(chatRoomId_)) && ok;
  });
  clearChat();
  return ran && ok;
}

bool ChatRoom::removeChatRoom(std::optional<qint64> roomId) {
  bool ok = false;
  records::inWriteQueue(
      [&](Connection& db) { ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(roomId)}); });
  return ok;
}

void ChatRoom::clearChat() {
  const int roomId = roomId32(chatRoomId_);
  if (type == kTypeAnnounce) {
    Announce::deleteByChatRoomid(roomId);
  } else {
    Chat::hideByChatRoomid(roomId);
  }
  if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName())) {
    queue->inDatabase([roomId](Connection& db) { AlbumMedia::hideByChatRoomid(roomId, false, db); });
  }
  setChatListFlag();
  if (badge != 0) MessageHooks::postMessageReadUpdate();
  MessageHooks::postMessageUpdateNotification(std::shared_ptr<MessageProtocol>(), kReadStateUpdateType);
}

QList<ChatPtr> ChatRoom::updateDeleteTime(double deleteTime, qint64 newDeleteTime, Connection& db,
                                          const QString& loginAccountName) {
  Q_UNUSED(loginAccountName);  // the due-date list is the signed-in account's
  const QVariantList args = {Chat::kTypeHidden, Chat::kTypeRemovedByTimer, bindValue(chatRoomId_), deleteTime,
                             deleteTime};
  QList<ChatPtr> expired;
  {
    ResultSet rs = db.executeQuery(QString::fromLatin1(kExpiredByDeleteTimeSQL), args);
    while (rs.next()) {
      auto chat = std::make_shared<Chat>();
      chat->setDataWithDBResult(rs);
      expired.append(chat);
    }
    rs.close();
  }
  for (const ChatPtr& chat : expired) {
    chat->clearWithDB(db);
    chat->messageType = Chat::kTypeRemovedByTimer;
    chat->show = 0;
    db.executeUpdate(QString::fromLatin1(kRemoveByDeleteTimeSQL),
                     {Chat::kTypeRemovedByTimer, bindValue(chat->text()), 0, bindValue(chat->chatId())});
  }

  QList<ChatPtr> later;
  {
    ResultSet rs = db.executeQuery(QString::fromLatin1(kLaterThanDeleteTimeSQL), args);
    while (rs.next()) {
      auto chat = std::make_shared<Chat>();
      chat->setDataWithDBResult(rs);
      later.append(chat);
    }
    rs.close();
  }
  const int seconds = static_cast<int>(newDeleteTime);
  for (const ChatPtr& chat : later) {
    const double newDueDate = sortTime(*chat).value_or(0) + seconds;
    if (!chat->dueDate || *chat->dueDate >= newDueDate) {
      chat->dueDate = newDueDate;
      db.executeUpdate(QString::fromLatin1(kUpdateDuedateSQL), {newDueDate, bindValue(chat->chatId())});
    }
    MessageHooks::autoDelete_AddDuedateMessage(chat);
  }
  return expired;
}
