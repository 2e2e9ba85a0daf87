// ReminderViewController: the entry menu, going to the conversation of a reminder's message,
// deleting a reminder, the long-text preview and the rows' avatars.
#include <QAction>
#include <QCursor>
#include <QMenu>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/reminders/ReminderModel.h"
#include "core/reminders/ReminderRecord.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/contacts/EditRemarkViewController.h"
#include "ui/me/pages/ReminderViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace rr = reminderrecord;

namespace {

constexpr char kGoToChatroomKey[] = "Go To Chatroom";
constexpr char kDeleteKey[] = "item_msg_delete";
constexpr char kDeleteQuestionKey[] = "Deleting is permanent and cannot be restored.";
constexpr char kPreviewTitleKey[] = "Show Previews";

QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

// The conversation of a stored message as the main window's open request: {"group": id} or
// {"chat": the peer's account name}; empty when its group or room is not stored. Blocks on the
// database: off the GUI thread.
QVariantMap openRequestOf(std::shared_ptr<MessageProtocol> message) {
  const QString account = LoginManager::instance().loginAccountName();
  if (const auto item = std::dynamic_pointer_cast<AlbumMedia>(message)) {
    // An album photo opens where its album message is.
    std::shared_ptr<MessageProtocol> album;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
      queue->inDatabase([&](database::Connection& db) {
        if (item->isGroup())
          album = GroupChat::readByUniqueID(item->album_id, 1, db);
        else
          album = Chat::readByUniqueID(item->album_id, 1, db);
      });
    }
    message = album;
  }
  if (!message) return {};
  if (message->isGroup()) {
    const GroupInfoPtr group = GroupInfo::readByGroupID(message->chatroomId);
    if (!group || !group->groupId) return {};
    return {{QStringLiteral("group"), QVariant::fromValue(*group->groupId)}};
  }
  const ChatRoomPtr room = message->chatroomId ? ChatRoom::readByID(qint64(*message->chatroomId)) : nullptr;
  if (!room || !room->ownContact) return {};
  return {{QStringLiteral("chat"), room->ownContact->accountName}};
}

}  // namespace

QMenu* ReminderViewController::entryMenu(const QJsonObject& record) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<ReminderViewController> weak(this);
  // A removed message has no conversation to go to.
  if (!record.value(rr::kIsDelete).toBool()) {
    connect(menu->addAction(text(kGoToChatroomKey)), &QAction::triggered, this, [weak, record] {
      if (weak) weak->goToChatRoom(record);
    });
  }
  connect(menu->addAction(text(kDeleteKey)), &QAction::triggered, this, [weak, record] {
    if (weak) weak->deleteReminder(record);
  });
  return menu;
}

void ReminderViewController::detailActionByObject(const QJsonObject& record) {
  detailActionByObject(record, QCursor::pos());
}

void ReminderViewController::detailActionByObject(const QJsonObject& record, const QPoint& globalPos) {
  if (!record.contains(rr::kUUID)) return;
  entryMenu(record)->popup(globalPos);
}

void ReminderViewController::goToChatRoom(const QJsonObject& record) {
  const std::optional<qint64> globalId = platform::checkedInt64(record.value(rr::kMessageID));
  if (!globalId) return;
  QPointer<ReminderViewController> weak(this);
  platform::DispatchQueue::global()->async([weak, id = *globalId] {
    const auto message = ReminderModel::getMessageChatObject(id);
    platform::DispatchQueue::main()->async([weak, message] {
      if (weak) weak->onGoToChatRoomWithData(message);
    });
  });
}

void ReminderViewController::onGoToChatRoomWithData(const std::shared_ptr<MessageProtocol>& message) {
  if (!message) return;
  platform::DispatchQueue::global()->async([message] {
    const QVariantMap request = openRequestOf(message);
    if (request.isEmpty()) return;
    platform::DispatchQueue::main()->async([request] {
      platform::NotificationCenter::defaultCenter().post(foundation::kLocalNotificationProcessNotification, {},
                                                         request);
    });
  });
}

void ReminderViewController::deleteReminder(const QJsonObject& record) {
  const QString uuid = record.value(rr::kUUID).toString();
  QPointer<ReminderViewController> weak(this);
  showConfirm(text(kDeleteQuestionKey), false, [weak, uuid](PopupAlertViewController*, qint32 index) {
    if (index != 0 || !weak) return;
    weak->onDeleteWithUUID(uuid);
    // The row stays until the list is read again.
    weak->reminderTableView()->viewport()->update();
  });
}

void ReminderViewController::onDeleteWithUUID(const QString& uuid) {
  QPointer<ReminderViewController> weak(this);
  remindModel_->deleteReminderListWithUUID(uuid, [weak](bool ok, const QString& message) {
    platform::DispatchQueue::main()->async([weak, ok, message] {
      if (!weak) return;
      if (ok) {
        weak->getData();
        return;
      }
      platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, {},
                                                         {{QStringLiteral("msg"), message}});
    });
  });
}

void ReminderViewController::expandText(const QString& content) {
  auto* window = new ResizableCustomTittleWindowController(text(kPreviewTitleKey));
  auto* preview = new EditRemarkViewController;
  preview->setGeometry(100, 500, 600, 394);
  preview->setIsEditMode(false);
  preview->setDefaultContent(content);
  window->setContentViewController(preview);
  window->resize(600, 394 + 40);
  // A second preview replaces the first.
  if (textViewWindowController_) windowpresent::closeAndDrop(textViewWindowController_);
  textViewWindowController_ = window;
  textViewViewController_ = preview;
  windowpresent::present(window, this, windowpresent::Place::Centre);
}
