// The summary page's menus, its way to a message's chat, the single-chat window and the wait
// for the safe-box password.
#include <QCursor>
#include <QDebug>
#include <mutex>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/me/pages/SummarySingleViewController.h"
#include "ui/me/pages/SummaryViewController.h"
#include "ui/me/rows/ReminderListView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace {

// The mutex and the slot are function-local statics, built at first use, so a prompt can be
// registered during start-up whatever the order of initialisation. Hold the mutex whenever the
// slot is read or written.
std::mutex& promptMutex() {
  static std::mutex m;
  return m;
}
SummaryViewController::PasswordPrompt& promptSlot() {
  static SummaryViewController::PasswordPrompt prompt;
  return prompt;
}

}  // namespace

void SummaryViewController::setSafeBoxPasswordPrompt(PasswordPrompt prompt) {
  std::lock_guard lock(promptMutex());
  promptSlot() = std::move(prompt);
}

// Builds the menu for one message, in the order of the pushes. The actions hold the message itself
// rather than a row, so they still hit the right one after the day list has been reloaded. A null
// record, or one that yields no message, gives an empty list, and popupMenu then opens nothing.
std::vector<SummaryViewController::Entry> SummaryViewController::messageEntries(const Record& record) {
  std::vector<Entry> entries;
  if (!record) return entries;
  const SummaryModel::Item item = SummaryModel::messageOf(*record);
  if (!item) return entries;
  QPointer<SummaryViewController> weak(this);
  // Turns a SummaryModel method and its message into a menu action. The page is tested when the
  // action runs, since the menu may be used long after this call.
  auto run = [weak](void (SummaryModel::*action)(const SummaryModel::Item&), SummaryModel::Item target) {
    return [weak, action, target] {
      if (weak) (weak->model_->*action)(target);
    };
  };
  if (SummaryModel::canCopyMessage(item))
    entries.push_back({foundation::textkey::kCopy, run(&SummaryModel::onCopyWithData, item)});
  // Delete and Go To Chatroom need a message that is still stored. The chat is opened with the
  // stored message found here, while Delete gets the item built from the record.
  if (const SummaryModel::Item stored = SummaryModel::isMessageExist(item)) {
    entries.push_back({foundation::textkey::kDelete, run(&SummaryModel::onDeleteWithData, item)});
    entries.push_back({QStringLiteral("Go To Chatroom"), [weak, stored] {
                         if (weak) weak->onGoToChatroomWithData(stored);
                       }});
  }
  if (SummaryModel::canKeepMessage(item) && !record->isAnonymousGroup)
    entries.push_back({QStringLiteral("Add to Safe Box"), run(&SummaryModel::onKeepWithData, item)});
  if (SummaryModel::canSaveToDevice(item)) {
    entries.push_back({QStringLiteral("item_msg_download"), [weak, item] {
                         if (weak) weak->model_->onSaveToDeviceWithData(item);
                       }});
    entries.push_back({QStringLiteral("open_file"), run(&SummaryModel::onOpenFileWithData, item)});
  }
  return entries;
}

// The record supplies only the anonymous-group flag; the actions work on the photo, not on the
// whole album. Unlike messageEntries, this menu has no Copy or open entry, and it offers Delete
// and Go To Chatroom without looking up the stored message.
std::vector<SummaryViewController::Entry> SummaryViewController::albumPhotoEntries(const Record& record,
                                                                                   const SummaryModel::Item& photo) {
  std::vector<Entry> entries;
  if (!record || !photo) return entries;
  QPointer<SummaryViewController> weak(this);
  entries.push_back({foundation::textkey::kDelete, [weak, photo] {
                       if (weak) weak->model_->onDeleteWithData(photo);
                     }});
  entries.push_back({QStringLiteral("Go To Chatroom"), [weak, photo] {
                       if (weak) weak->onGoToChatroomWithData(photo);
                     }});
  if (SummaryModel::canKeepMessage(photo) && !record->isAnonymousGroup) {
    entries.push_back({QStringLiteral("Add to Safe Box"), [weak, photo] {
                         if (weak) weak->model_->onKeepWithData(photo);
                       }});
  }
  if (SummaryModel::canSaveToDevice(photo)) {
    entries.push_back({QStringLiteral("item_msg_download"), [weak, photo] {
                         if (weak) weak->model_->onSaveToDeviceWithData(photo);
                       }});
  }
  return entries;
}

void SummaryViewController::popupMenu(const std::vector<Entry>& entries) {
  // The previous menu goes before the empty check, so a call with no entries still removes it.
  if (entryMenu_) entryMenu_->deleteLater();
  if (entries.empty()) return;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const Entry& entry : entries) {
    QAction* action = menu->addAction(foundation::localized(entry.key));
    // Keeps the untranslated key, so an entry can be told apart whatever the interface language.
    action->setData(entry.key);
    // popup() returns at once, and `entries` may be gone when the user chooses, so the action is
    // copied.
    const auto run = entry.action;
    connect(action, &QAction::triggered, this, [run] { run(); });
  }
  entryMenu_ = menu;
  menu->popup(QCursor::pos());
}

void SummaryViewController::detailActionByObject(const merows::RowObject& object) {
  if (const Record record = merows::messageOf(object)) popupMenu(messageEntries(record));
}

// `subObject` carries no type, and static_pointer_cast checks nothing: the isAlbum test is what
// vouches that it is an AlbumMedia.
void SummaryViewController::onCellMoreBuutton(const merows::RowObject& object, const std::shared_ptr<void>& subObject) {
  const Record record = merows::messageOf(object);
  if (!record || !record->isAlbum || !subObject) return;
  // Album records hold their photos.
  const SummaryModel::Item photo = std::static_pointer_cast<AlbumMedia>(subObject);
  popupMenu(albumPhotoEntries(record, photo));
}

void SummaryViewController::onGoToChatroomWithData(const SummaryModel::Item& item) {
  if (!item) return;
  QVariant room;
  // GroupChat and Chat settle the kind of chat by their type, while an AlbumMedia settles it by
  // isGroup(). A photo with isGroup() true is looked up in GroupInfo, and one with false in
  // ChatRoom. Both lookups use chatroomId, and a missing id is passed on as nullopt.
  const bool isGroup =
      std::dynamic_pointer_cast<GroupChat>(item) || (std::dynamic_pointer_cast<AlbumMedia>(item) && item->isGroup());
  const bool isRoom =
      std::dynamic_pointer_cast<Chat>(item) || (std::dynamic_pointer_cast<AlbumMedia>(item) && !item->isGroup());
  if (isGroup) {
    if (const GroupInfoPtr group =
            GroupInfo::readByGroupID(item->chatroomId ? std::optional<qint64>(*item->chatroomId) : std::nullopt))
      room = QVariant::fromValue(group);
  } else if (isRoom) {
    if (const ChatRoomPtr chatRoom =
            ChatRoom::readByID(item->chatroomId ? std::optional<qint64>(*item->chatroomId) : std::nullopt))
      room = QVariant::fromValue(chatRoom);
  }
  // A chat that no longer exists: nothing happens.
  if (!room.isValid()) return;
  platform::NotificationCenter::defaultCenter().post(
      foundation::kGoToChatroomNotification,
      QVariantMap{{QStringLiteral("room"), room}, {QStringLiteral("chat"), QVariant::fromValue(item)}});
}

// Loads the chat's messages of the chosen day and shows them in the single-chat window. The reply
// holds the room, not the row, because the rows may have changed by the time it arrives.
void SummaryViewController::onCellMore(int row) {
  if (row < 0 || row >= static_cast<int>(dayOfMessages_.size())) return;
  const BVMeChatroomUIModel::Ptr room = dayOfMessages_.at(static_cast<size_t>(row));
  QPointer<SummaryViewController> weak(this);
  model_->loadDetailMessages(room, selectedDate(), [weak, room](const Records& records) {
    platform::DispatchQueue::main()->async([weak, room, records] {
      if (!weak) return;
      // The card shares this group: it holds the full list until the day is loaded again.
      room->messages() = records;
      weak->tableView_->reloadData();
      // An open window is reused with new content. Closing it deletes it and clears singleWC_, so
      // the next More makes a new one.
      if (!weak->singleWC_) {
        weak->singleWC_ = new CustomTittleWindowController(foundation::localized(QStringLiteral("Summary")));
        weak->singleWC_->setAttribute(Qt::WA_DeleteOnClose);
      }
      auto* single = new SummarySingleViewController;
      // The delegate, room and model are set before the window is shown, because the content's
      // showEvent reloads from the room.
      single->setSingleDelegate(weak);
      single->setRoomUIModel(room);
      single->setModel(weak->model_);
      weak->singleWC_->setContentViewController(single);
      weak->singleVC_ = single;
      // The content is 416 x 494; the window adds its title band above it.
      weak->singleWC_->resize(SummarySingleViewController::kWidth,
                              SummarySingleViewController::kHeight + shell::kTitleBarHeight);
      weak->singleWC_->show();
      weak->singleWC_->raise();
    });
  });
}

// The prompt is copied under the lock and called after it is released. The mutex is not recursive,
// so a prompt that registered another one while it was held would deadlock.
void SummaryViewController::showPasswordPrompt(const QJsonObject& reply) {
  PasswordPrompt prompt;
  {
    std::lock_guard lock(promptMutex());
    prompt = promptSlot();
  }
  if (!prompt) {
    qWarning().noquote() << "showNeedSafeboxPasswordAlert: the safe box's password window is not available";
    return;
  }
  QPointer<SummaryViewController> weak(this);
  // The kept message waits in the model; unlocking the key resumes it, unless the page has been
  // destroyed by then.
  prompt(this, reply, [weak] {
    if (weak) weak->model_->doKeepLastMessage();
  });
}
