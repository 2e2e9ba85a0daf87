#pragma once
// What the group chat view does with messages the user picked: resend, delete for the user or
// for everyone, save a file, reveal a saved file, edit. Owned by the view; GUI thread only.
#include <QList>
#include <memory>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatMessageSubject.h"

class GroupIMViewController;
class MessageProtocol;

class GroupMessageOps {
 public:
  using Records = QList<std::shared_ptr<MessageProtocol>>;

  explicit GroupMessageOps(GroupIMViewController& view) : vc_(view) {}

  void resendMessageByObject(const IMMessageUIModelPtr& model);
  // Row records and album photos; anything else is skipped.
  void deleteMessageByDatas(const Records& items, bool isNeedDeleteForAll);
  void deleteMessageByRow(int row, bool isNeedDeleteForAll);
  void saveAsFileByObject(const ChatMessageSubject& subject);
  void openFolderByObject(const IMMessageUIModelPtr& model);
  void editMessageByObject(const IMMessageUIModelPtr& model);
  void editLastMessage();

 private:
  GroupIMViewController& vc_;
};
