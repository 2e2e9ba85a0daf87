// Resending, deleting, editing and quoting in the group chat view. The rows change on the GUI
// thread; records, the web servicer's queues and the sending manager run on the shared
// background queue, one task per call so that the steps keep their order.
#include "ui/group/GroupMessageOps.h"

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatMessageDelete.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/chat/IMTableView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"

namespace {

GroupMessageOps::Resender& resenderSlot() {
  static GroupMessageOps::Resender resender;
  return resender;
}

GroupMessageOps::DeleteForAllSender& deleteForAllSlot() {
  static GroupMessageOps::DeleteForAllSender sender;
  return sender;
}

void sendDeleteForAll(const GroupMessageOps::Records& records, const GroupInfoPtr& group,
                      std::function<void(bool)> done) {
  if (const auto& sender = deleteForAllSlot()) return sender(records, group, std::move(done));
  GroupIMManager::instance().sendDeleteMessages(records, group, std::move(done));
}

// Records hidden on this device, off the GUI thread, in order.
struct LocalDelete {
  QList<GroupChatPtr> messages;
  // Every photo leaves the resend queue; only `photos` are hidden here.
  QList<AlbumMediaPtr> allPhotos;
  QList<AlbumMediaPtr> photos;
  bool isEmpty() const { return messages.isEmpty() && allPhotos.isEmpty(); }
};

// What one deletion does off the GUI thread.
struct DeleteWork {
  // Hidden at once: deleted for the user, or another member's message.
  LocalDelete now;
  // The user's own messages deleted for everyone: hidden only once their withdrawal is stored,
  // so that a withdrawal that cannot be stored leaves them as the other members still have them.
  LocalDelete withdrawn;
  QList<qint64> forMeIds;
  GroupMessageOps::Records forEveryone;
  bool showRemoved = false;
  QString groupIdText;
};

void hideLocally(const LocalDelete& local, bool showRemoved, const QString& account) {
  if (local.isEmpty()) return;
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
  for (const GroupChatPtr& chat : local.messages) {
    if (web) web->message_removeResendById(QVariant::fromValue(chat->chatId().value_or(0)), true, false);
    chatdelete::hideRecord(chat, showRemoved, account);
  }
  for (const AlbumMediaPtr& photo : local.allPhotos)
    if (web) web->message_removeResendById(QVariant::fromValue(photo->chatId().value_or(0)), true, true);
  for (const AlbumMediaPtr& photo : local.photos) chatdelete::hideRecord(photo, false, account);
}

}  // namespace

GroupMessageOps::GroupMessageOps(GroupIMViewController& view) : vc_(view) {}

GroupMessageOps::~GroupMessageOps() = default;

void GroupMessageOps::setResenderForTesting(Resender resender) {
  resenderSlot() = std::move(resender);
}

void GroupMessageOps::setDeleteForAllSenderForTesting(DeleteForAllSender sender) {
  deleteForAllSlot() = std::move(sender);
}

// ---- Resend ----

void GroupMessageOps::resendMessageByObject(const IMMessageUIModelPtr& model) {
  if (!model || !model->tag || !model->tag->chatId()) return;
  const qsizetype index = vc_.rows.indexOf(model);
  // A row that already left the table is being sent again: a second choice sends nothing more.
  if (index < 0) return;
  vc_.rows.removeAt(index);
  if (vc_.tableView()) vc_.tableView()->removeRowsAtIndexes({static_cast<int>(index)});
  const qint64 chatId = *model->tag->chatId();
  platform::DispatchQueue::global()->async([chatId] {
    // A record that can no longer be read is not sent.
    const GroupChatPtr fresh = GroupChat::read(chatId);
    if (!fresh) return;
    if (const Resender& resend = resenderSlot()) return resend(fresh);
    GroupIMManager::instance().userResendChat(fresh);
  });
}

// ---- Delete ----

void GroupMessageOps::deleteMessageByDatas(const Records& items, bool isNeedDeleteForAll) {
  const bool showRemoved = isNeedDeleteForAll && FeatureControl::instance().showDeleteMsg();
  DeleteWork work;
  work.showRemoved = showRemoved;
  bool reloadGallery = false;
  for (const std::shared_ptr<MessageProtocol>& item : items) {
    const bool own = isNeedDeleteForAll && item && item->sender == vc_.senderId();
    LocalDelete& local = own ? work.withdrawn : work.now;
    if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(item)) {
      if (!isNeedDeleteForAll && photo->global_id) work.forMeIds.append(*photo->global_id);
      local.allPhotos.append(photo);
      if (!showRemoved) local.photos.append(photo);
      reloadGallery = true;
    } else if (const auto chat = std::dynamic_pointer_cast<GroupChat>(item)) {
      chatrows::removeRowOf(vc_.rows, *chat);
      const int kind = chat->messageType.value_or(-1);
      if (kind == MessageProtocol::kTypeImage || kind == foundation::kTypeAnnouncementPhoto) reloadGallery = true;
      if (!isNeedDeleteForAll)
        if (const std::optional<qint64> id = chatdelete::forMeGlobalId(*chat)) work.forMeIds.append(*id);
      local.messages.append(chat);
    } else {
      continue;
    }
    if (isNeedDeleteForAll) work.forEveryone.append(item);
  }
  if (reloadGallery)
    platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                       QVariant::fromValue(vc_.roomInfo_));

  const GroupInfoPtr group = vc_.roomInfo_;
  if (group && group->groupId) work.groupIdText = QString::number(*group->groupId);
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<GroupIMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([work, group, account, weakView] {
    hideLocally(work.now, work.showRemoved, account);
    chatdelete::syncDeleteForMe(work.groupIdText, true, work.forMeIds, account);
    if (work.forEveryone.isEmpty()) return;
    // The manager withdraws only the user's own messages; with none, nothing is sent.
    const LocalDelete withdrawn = work.withdrawn;
    const bool showRemoved = work.showRemoved;
    sendDeleteForAll(work.forEveryone, group, [withdrawn, showRemoved, account, weakView](bool stored) {
      if (withdrawn.isEmpty()) return;
      if (stored) {
        platform::DispatchQueue::global()->async(
            [withdrawn, showRemoved, account] { hideLocally(withdrawn, showRemoved, account); });
        return;
      }
      QList<qint64> ids;
      for (const GroupChatPtr& chat : withdrawn.messages)
        if (chat->chatId()) ids.append(*chat->chatId());
      platform::DispatchQueue::main()->async([ids, weakView] {
        if (weakView)
          chatdelete::deleteForAllFailed(*weakView, ids,
                                         [](qint64 id) -> conversation::RecordPtr { return GroupChat::read(id); });
      });
    });
  });
  vc_.reloadMessageTable();
  vc_.updateGoDownButtonAfterDelay();
}

void GroupMessageOps::deleteMessageByRow(int row, bool isNeedDeleteForAll) {
  if (row < 0 || row >= vc_.rows.size() || !vc_.rows[row]->tag) return;
  deleteMessageByDatas({vc_.rows[row]->tag}, isNeedDeleteForAll);
}

// ---- Edit and quote ----

void GroupMessageOps::startEditing(const IMMessageUIModelPtr& model) {
  const std::shared_ptr<MessageProtocol> record = model ? model->tag : nullptr;
  if (!record) return;
  vc_.setEditingMode(3);
  if (vc_.burnMode()) vc_.setBurnMode(false);
  chatschedule::leave(vc_);
  vc_.replaceInputText(record->getMessageString());
  // Height, typing notice and suggestions follow the new text.
  vc_.textDidChange();
  vc_.showSelectMessageView(record, std::monostate());
}

void GroupMessageOps::editMessageByObject(const IMMessageUIModelPtr& model) {
  startEditing(model);
}

void GroupMessageOps::editLastMessage() {
  if (vc_.rows.isEmpty()) return;
  const IMMessageUIModelPtr last = vc_.rows.last();
  if (!last || !vc_.messageMenu().checkModelCanEdit({last, nullptr})) return;
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  if (!last->date || MiscUtil::daysBetweenDate(*last->date, now) != 0) return;
  startEditing(last);
}

void GroupMessageOps::quoteMessageByObject(const ChatMessageSubject& subject) {
  const std::shared_ptr<MessageProtocol> record = subject.record();
  if (!record) return;
  // Burn mode stays as it is.
  vc_.setEditingMode(0);
  chatschedule::leave(vc_);
  if (subject.row)
    vc_.showSelectMessageView(record, subject.row);
  else
    vc_.showSelectMessageView(record, subject.photo);
}
