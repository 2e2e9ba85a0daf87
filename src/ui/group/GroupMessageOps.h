#pragma once
// What the group chat view does with messages the user picked: resend, delete for the user or
// for everyone, edit (also the last message) and quote; forwarding, multi-copy and saving are the
// chat base's. Owned by the view; GUI thread only: records are read and written and jobs stored
// off it, and what comes back holds the view weakly.
#include <QList>
#include <functional>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatMessageSubject.h"

class GroupChat;
class GroupIMViewController;
class MessageProtocol;

class GroupMessageOps {
 public:
  using Records = QList<std::shared_ptr<MessageProtocol>>;

  explicit GroupMessageOps(GroupIMViewController& view);
  ~GroupMessageOps();
  GroupMessageOps(const GroupMessageOps&) = delete;
  GroupMessageOps& operator=(const GroupMessageOps&) = delete;

  // ---- Resend and delete (GroupMessageOps.cpp) ----
  // The row leaves the table and its message is sent again, read afresh; it comes back at the end
  // through the live updates. A row no longer in the table (already resent) is not sent again.
  void resendMessageByObject(const IMMessageUIModelPtr& model);
  // Row records and album photos; anything else is skipped. The rows leave the table at once and
  // the records are hidden off the GUI thread. For the user alone: delivered messages (not call
  // records, not unsent ones) are removed on the user's other devices. For everyone: the
  // records are also handed to the group sending manager, which withdraws the user's own; those
  // are hidden once the withdrawal is stored. When it cannot be stored, the user is told and
  // their rows come back.
  void deleteMessageByDatas(const Records& items, bool isNeedDeleteForAll);
  void deleteMessageByRow(int row, bool isNeedDeleteForAll);

  // ---- Editing and quoting (GroupMessageOps.cpp) ----
  // Edit mode on the row's record: its text into the input, burn and schedule modes off.
  void editMessageByObject(const IMMessageUIModelPtr& model);
  // The last row, when it may be edited and was sent today by the network clock.
  void editLastMessage();
  // The quote bar on the row's record or on the album photo; editing ends, schedule mode goes off.
  void quoteMessageByObject(const ChatMessageSubject& subject);

  // Tests: what sends a record again (unset: GroupIMManager::userResendChat). Any thread.
  using Resender = std::function<void(const std::shared_ptr<GroupChat>& fresh)>;
  static void setResenderForTesting(Resender resender);
  // Tests: what hands a delete for everyone on, answering whether it was stored (unset:
  // GroupIMManager::sendDeleteMessages). Any thread.
  using DeleteForAllSender =
      std::function<void(const Records& records, const GroupInfoPtr& group, std::function<void(bool stored)> done)>;
  static void setDeleteForAllSenderForTesting(DeleteForAllSender sender);

 private:
  void startEditing(const IMMessageUIModelPtr& model);

  GroupIMViewController& vc_;
};
