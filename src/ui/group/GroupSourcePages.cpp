// What a group (ordinary or anonymous) decides for the shared pages: its records, read as the
// identity the user speaks as there, from the signed-in account's database, and its rows.
#include "core/conversation/RoomRecordReader.h"
#include "core/session/LoginManager.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

GroupSource::GroupSource(GroupIMViewController& view) : ConversationSource(&view), view_(view) {}

QList<IMMessageUIModelPtr>& GroupSource::pageRows() {
  return view_.rows;
}

std::shared_ptr<const conversation::RecordReader> GroupSource::recordReader() {
  if (!view_.roomInfo_) return nullptr;
  // The reader gets its own copy: the view's group keeps changing on the GUI thread.
  return std::make_shared<const conversation::RoomRecordReader<GroupInfo, GroupChat>>(
      *view_.roomInfo_, view_.senderId(), LoginManager::instance().loginAccountName());
}

conversation::RecordPtr GroupSource::copyToRead(const MessageProtocol& shown) {
  return conversation::copyToRead<GroupChat>(shown);
}

QList<IMMessageUIModelPtr> GroupSource::rowsOfRecords(const conversation::Records& records) {
  return view_.rowBuilder().chatModelsToIMMessageUIModel(conversation::typedRecords<GroupChat>(records));
}

bool GroupSource::ownsRecord(const MessageProtocol& record) const {
  return dynamic_cast<const GroupChat*>(&record);
}

void GroupSource::firstUnreadCame(const conversation::RecordPtr& record) {
  view_.firstUnreadChat = std::dynamic_pointer_cast<GroupChat>(record);
  // Shown before the answer came: the jump that showing makes happens now.
  if (view_.isVisible()) view_.scrollToChat(std::exchange(view_.firstUnreadChat, nullptr), false);
}

std::function<conversation::RecordPtr()> GroupSource::albumReaderOf(const QString& albumId) {
  return [albumId, account = LoginManager::instance().loginAccountName()] {
    return conversation::readAlbumRecord<GroupChat>(albumId, account);
  };
}

void GroupSource::jumpToRecord(const conversation::RecordPtr& record, bool animated) {
  if (const GroupChatPtr chat = std::dynamic_pointer_cast<GroupChat>(record)) view_.scrollToRecord(chat, animated);
}
