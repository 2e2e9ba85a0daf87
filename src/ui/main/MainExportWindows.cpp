/*
 * Turns export requests into two modal windows that the owner runs. A notification is checked and
 * unpacked, the content is made on first use, replaceWindow() moves it into a fresh window, and
 * runModalForWindow() gets false to open and true to close. Windows and contents are held in
 * QPointers, so one deleted elsewhere reads as null and a missing content is made again at the
 * next request.
 */
#include "ui/main/MainExportWindows.h"

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/export/ExportChatHistoryProgressViewController.h"
#include "ui/export/ExportChatHistoryViewController.h"
#include "ui/export/ExportKeys.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

MainExportWindows::MainExportWindows(MainViewController* owner) : QObject(owner), owner_(owner) {}

MainExportWindows::~MainExportWindows() {
  // The contents are owned by their windows, or by nobody between requests.
  for (QPointer<CustomTittleWindowController>* window :
       {&exportChatHistoryWindowViewController_, &exportChatHistoryProgressWindowViewController_}) {
    // Taking the content out first keeps its deletion out of the window's hands; the two deletes
    // after the loop then free it, whether or not a window held it.
    if (*window) {
      (*window)->takeContentViewController();
      delete window->data();
    }
  }
  delete exportChatHistoryViewController_.data();
  delete exportChatHistoryProgressViewController_.data();
}

CustomTittleWindowController* MainExportWindows::replaceWindow(QPointer<CustomTittleWindowController>& window,
                                                               QWidget* content, const QString& title) {
  if (CustomTittleWindowController* previous = window) {
    // The content is reused, so it must leave the old window before that window is deleted, or it
    // could go with it.
    if (previous->contentViewController() == content) previous->takeContentViewController();
    previous->closeWindow();
    // Deletion waits for the event loop, so code still running in the old window can return first.
    previous->deleteLater();
  }
  auto* made = new CustomTittleWindowController(title, owner_->window());
  made->setContentViewController(content);
  // This is a reference to a member, so a later close request reaches the new window.
  window = made;
  return made;
}

void MainExportWindows::showExportChatHistoryFromNotif(const platform::Notification& notification) {
  const QVariant& object = notification.object;
  QString name;
  // A null pointer counts as no room: a null contact falls through to the group test and from
  // there to the return.
  if (object.canConvert<ContactPtr>() && object.value<ContactPtr>()) {
    name = object.value<ContactPtr>()->searchKey();
  } else if (object.canConvert<GroupInfoPtr>() && object.value<GroupInfoPtr>()) {
    name = object.value<GroupInfoPtr>()->groupName;
  } else {
    return;
  }
  const QVariant roomID = notification.userInfo.value(exportkeys::kRoomIDKey);
  bool ok = false;
  // toInt() also parses text, so "42" opens room 42, while "abc" or a missing id ends the request.
  const int id = roomID.toInt(&ok);
  if (!roomID.isValid() || !ok) return;
  // Compared as text, so the text "true" and a boolean true both mean a group, but the number 1
  // reads "1" and does not.
  const bool isGroup = notification.userInfo.value(exportkeys::kGroupKey).toString() == QStringLiteral("true");
  showExportChatHistoryVC(id, isGroup, name.isNull() ? QStringLiteral("") : name);
}

void MainExportWindows::showExportChatHistoryVC(std::optional<int> roomID, bool isGroup, const QString& chatRoomName) {
  // The connection is made together with the content, so reusing the content adds no second one
  // and a close request runs the slot once.
  if (!exportChatHistoryViewController_) {
    exportChatHistoryViewController_ = new ExportChatHistoryViewController;
    connect(exportChatHistoryViewController_, &ExportChatHistoryViewController::closeExportChatHistoryViewController,
            this, &MainExportWindows::closeExportChatHistoryViewController);
  }
  ExportChatHistoryViewController* sheet = exportChatHistoryViewController_;
  CustomTittleWindowController* window = replaceWindow(exportChatHistoryWindowViewController_, sheet,
                                                       foundation::localized(exportkeys::kWindowTitleTextKey));
  sheet->setChatRoomName(chatRoomName);
  sheet->setIsGroup(isGroup);
  sheet->setRoomID(roomID);
  owner_->runModalForWindow(window, sheet, false);
}

void MainExportWindows::closeExportChatHistoryViewController() {
  closeExportChatHistoryVC();
}

void MainExportWindows::closeExportChatHistoryVC() {
  // Neither pointer is cleared: the content waits for the next request, and replaceWindow() then
  // disposes of the closed window.
  owner_->runModalForWindow(exportChatHistoryWindowViewController_, exportChatHistoryViewController_, true);
}

void MainExportWindows::showExportChatHistoryProgressFromNotif(const platform::Notification& notification) {
  if (!notification.object.isValid() || notification.object.isNull()) return;
  const QVariantMap& info = notification.userInfo;
  // A missing entry stays nullopt, so the content can tell an absent value from an empty one.
  std::optional<ChatHistoryList> list;
  if (info.value(exportkeys::kChatListKey).canConvert<ChatHistoryList>())
    list = info.value(exportkeys::kChatListKey).value<ChatHistoryList>();
  std::optional<QString> name;
  if (info.contains(exportkeys::kChatRoomNameKey)) name = info.value(exportkeys::kChatRoomNameKey).toString();
  std::optional<QString> file;
  if (info.contains(exportkeys::kFileURLKey)) file = info.value(exportkeys::kFileURLKey).toString();
  showExportChatHistoryProgressVC(list, name, file);
}

void MainExportWindows::showExportChatHistoryProgressVC(const std::optional<ChatHistoryList>& chatList,
                                                        const std::optional<QString>& chatRoomName,
                                                        const std::optional<QString>& fileURL) {
  if (!exportChatHistoryProgressViewController_) {
    exportChatHistoryProgressViewController_ = new ExportChatHistoryProgressViewController;
    connect(exportChatHistoryProgressViewController_,
            &ExportChatHistoryProgressViewController::closeExportChatHisotryProgressViewController, this,
            &MainExportWindows::closeExportChatHisotryProgressViewController);
  }
  ExportChatHistoryProgressViewController* sheet = exportChatHistoryProgressViewController_;
  CustomTittleWindowController* window =
      replaceWindow(exportChatHistoryProgressWindowViewController_, sheet, QStringLiteral(""));
  sheet->setupInfoWithChatList(chatList, chatRoomName, fileURL);
  owner_->runModalForWindow(window, sheet, false);
}

void MainExportWindows::closeExportChatHisotryProgressViewController() {
  owner_->runModalForWindow(exportChatHistoryProgressWindowViewController_, exportChatHistoryProgressViewController_,
                            true);
}
