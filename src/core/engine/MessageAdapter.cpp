#include "core/engine/MessageAdapter.h"

#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"

namespace {

Chat* asChat(const std::shared_ptr<MessageProtocol>& message) {
  return dynamic_cast<Chat*>(message.get());
}
GroupChat* asGroupChat(const std::shared_ptr<MessageProtocol>& message) {
  return dynamic_cast<GroupChat*>(message.get());
}
AlbumMedia* asAlbumMedia(const std::shared_ptr<MessageProtocol>& message) {
  return dynamic_cast<AlbumMedia*>(message.get());
}

}  // namespace

MessageAdapter::MessageAdapter(std::shared_ptr<MessageProtocol> message) {
  setMessage(std::move(message));
}

MessageAdapterPtr MessageAdapter::initWithMessage(std::shared_ptr<MessageProtocol> message) {
  return std::make_shared<MessageAdapter>(std::move(message));
}

void MessageAdapter::setMessage(std::shared_ptr<MessageProtocol> message) {
  if (!message) {
    message_.reset();
    return;
  }
  if (asChat(message)) {
    isGroup_ = false;
  } else if (asGroupChat(message)) {
    isGroup_ = true;
  } else if (const AlbumMedia* photo = asAlbumMedia(message)) {
    isGroup_ = photo->isGroup();
  } else {
    DLogDebug("%s - invalid class", Q_FUNC_INFO);
    return;
  }
  message_ = std::move(message);
}

bool MessageAdapter::isEqual(const MessageAdapter& other) const {
  if (this == &other) return true;
  return other.message_ && isEqual(*other.message_);
}

bool MessageAdapter::isEqual(const MessageProtocol& other) const {
  return message_ && other.global_id && other.global_id == message_->global_id;
}

// --- The row's values ---

std::optional<int> MessageAdapter::messageType() const {
  return message_ ? message_->messageType : std::nullopt;
}
void MessageAdapter::setMessageType(std::optional<int> value) {
  if (message_) message_->messageType = value;
}

std::optional<qint64> MessageAdapter::global_id() const {
  return message_ ? message_->global_id : std::nullopt;
}
void MessageAdapter::setGlobal_id(std::optional<qint64> value) {
  if (message_) message_->global_id = value;
}

std::optional<double> MessageAdapter::server_time() const {
  return message_ ? message_->server_time : std::nullopt;
}
void MessageAdapter::setServer_time(std::optional<double> value) {
  if (message_) message_->server_time = value;
}

QString MessageAdapter::text() const {
  return message_ ? message_->text() : QString();
}
void MessageAdapter::setText(const QString& value) {
  if (message_) message_->setText(value);
}

std::optional<int> MessageAdapter::note_type() const {
  if (const Chat* chat = asChat(message_)) return chat->note_type;
  if (const GroupChat* chat = asGroupChat(message_)) return chat->note_type;
  return std::nullopt;
}
void MessageAdapter::setNote_type(std::optional<int> value) {
  if (Chat* chat = asChat(message_))
    chat->note_type = value;
  else if (GroupChat* chat = asGroupChat(message_))
    chat->note_type = value;
}

QString MessageAdapter::sender() const {
  return message_ ? message_->sender : QString();
}
void MessageAdapter::setSender(const QString& value) {
  if (message_) message_->sender = value;
}

std::optional<int> MessageAdapter::fromDevice() const {
  return message_ ? message_->fromDevice : std::nullopt;
}
void MessageAdapter::setFromDevice(std::optional<int> value) {
  if (message_) message_->fromDevice = value;
}

std::optional<int> MessageAdapter::show() const {
  return message_ ? message_->show : std::nullopt;
}
void MessageAdapter::setShow(std::optional<int> value) {
  if (message_) message_->show = value;
}

std::optional<int> MessageAdapter::readCount() const {
  return message_ ? message_->readCount : std::nullopt;
}
void MessageAdapter::setReadCount(std::optional<int> value) {
  if (message_) message_->readCount = value;
}

// A group row keeps its group's id where the others keep their room's.
std::optional<int> MessageAdapter::chatroom_id() const {
  return message_ ? message_->chatroomId : std::nullopt;
}
void MessageAdapter::setChatroom_id(std::optional<int> value) {
  if (message_) message_->chatroomId = value;
}

// --- The row's operations ---

std::optional<qint64> MessageAdapter::chatId() const {
  return message_ ? message_->chatId() : std::nullopt;
}

QString MessageAdapter::getMessageString() const {
  return message_ ? message_->getMessageString() : QString();
}

bool MessageAdapter::checkChatCanKeep() const {
  return message_ && message_->checkChatCanKeep();
}

void MessageAdapter::updateNoteType() {
  if (message_) message_->updateNoteType();
}

void MessageAdapter::clearWithDB(database::Connection& db) {
  if (message_) message_->clearWithDB(db);
}

void MessageAdapter::updateMsgTypeAndTextAndShowWithDB(database::Connection& db) {
  if (!message_ || asAlbumMedia(message_)) return;
  message_->updateMsgTypeAndTextAndShowWithDB(db);
}

void MessageAdapter::updateLastMessageidWithDB(database::Connection& db) {
  if (isGroup_) {
    if (GroupChat* chat = asGroupChat(message_)) chat->updateGroupLastMessageidWithDB(db);
  } else if (Chat* chat = asChat(message_)) {
    chat->updateChatRoomLastMessageidWithDB(db);
  }
}

void MessageAdapter::updateGroupLastMessageidWithDB(database::Connection& db) {
  updateLastMessageidWithDB(db);
}

void MessageAdapter::updateChatRoomLastMessageidWithDB(database::Connection& db) {
  updateLastMessageidWithDB(db);
}

void MessageAdapter::reloadWithDB(database::Connection& db) {
  if (!message_) return;
  std::shared_ptr<MessageProtocol> fresh;
  if (asAlbumMedia(message_)) {
    if (const std::optional<qint64> id = message_->chatId()) fresh = AlbumMedia::read(*id, db);
  } else if (const std::optional<qint64> globalId = message_->global_id) {
    // Each row is looked up in its own table.
    if (dynamic_cast<const BroadcastChat*>(message_.get()))
      fresh = BroadcastChat::readByGlobalID(*globalId, 1, db);
    else if (asGroupChat(message_))
      fresh = GroupChat::readByGlobalID(*globalId, 1, db);
    else
      fresh = Chat::readByGlobalID(*globalId, 1, db);
  }
  if (fresh)
    setMessage(std::move(fresh));
  else
    message_.reset();
}
