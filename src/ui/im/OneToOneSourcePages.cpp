// What the one-to-one chat decides for the shared pages: its room's records, read as the
// signed-in account, its rows, and the personal hideout's welcome tip above the whole history.
#include "core/conversation/RoomRecordReader.h"
#include "ui/im/IMViewController.h"
#include "ui/im/OneToOneSource.h"

OneToOneSource::OneToOneSource(IMViewController& view) : ConversationSource(&view), view_(view) {}

QList<IMMessageUIModelPtr>& OneToOneSource::pageRows() {
  return view_.messages;
}

std::shared_ptr<const conversation::RecordReader> OneToOneSource::recordReader() {
  if (!view_.roomInfo) return nullptr;
  // The reader gets its own copy: the view's room keeps changing on the GUI thread.
  return std::make_shared<const conversation::RoomRecordReader<ChatRoom, Chat>>(*view_.roomInfo, view_.senderId,
                                                                                view_.senderId);
}

conversation::RecordPtr OneToOneSource::copyToRead(const MessageProtocol& shown) {
  return conversation::copyToRead<Chat>(shown);
}

QList<IMMessageUIModelPtr> OneToOneSource::rowsOfRecords(const conversation::Records& records) {
  return view_.chatModelsToIMMessageUIModel(conversation::typedRecords<Chat>(records));
}

bool OneToOneSource::ownsRecord(const MessageProtocol& record) const {
  return dynamic_cast<const Chat*>(&record);
}

void OneToOneSource::firstUnreadCame(const conversation::RecordPtr& record) {
  view_.firstUnreadChat = std::dynamic_pointer_cast<Chat>(record);
  // Shown before the answer came: the jump that showing makes happens now.
  if (view_.isVisible()) view_.scrollToChat(std::exchange(view_.firstUnreadChat, nullptr), false);
}

IMMessageUIModelPtr OneToOneSource::historyStartRow(double date) {
  return view_.createEndToEndTipMessageWithDate(date);
}

void OneToOneSource::willReadNewest() {
  view_.watchAlbumRows();
}

std::function<conversation::RecordPtr()> OneToOneSource::albumReaderOf(const QString& albumId) {
  return [albumId, account = view_.senderId] { return conversation::readAlbumRecord<Chat>(albumId, account); };
}

void OneToOneSource::jumpToRecord(const conversation::RecordPtr& record, bool animated) {
  if (const ChatPtr chat = std::dynamic_pointer_cast<Chat>(record)) view_.scrollToRecord(chat, animated);
}
