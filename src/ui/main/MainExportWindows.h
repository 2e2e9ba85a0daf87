#pragma once
// The main window's two chat-history export windows: the options window (titled "Export Chat
// History") and the untitled progress window, each application-modal. A new window is made for
// every request; each content (ExportChatHistoryViewController, ExportChatHistoryProgressViewController)
// is made once and moved into it, so it keeps its state between requests. The contents' close
// requests close their window and end its modal run. GUI thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "core/export/ChatHistoryDataModel.h"
#include "platform/NotificationCenter.h"
#include "ui/export/ExportChatHistoryProgressViewController.h"
#include "ui/export/ExportChatHistoryViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

class MainViewController;

class MainExportWindows : public QObject {
  Q_OBJECT

 public:
  explicit MainExportWindows(MainViewController* owner);
  ~MainExportWindows() override;

  // "D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY": needs the room (a Contact or GroupInfo) as object.
  void showExportChatHistoryFromNotif(const platform::Notification& notification);
  void showExportChatHistoryVC(std::optional<int> roomID, bool isGroup, const QString& chatRoomName);
  // ExportChatHistoryVCDelegate
  void closeExportChatHistoryViewController();
  void closeExportChatHistoryVC();

  // "D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY_PROGRESS": needs the room id as object.
  void showExportChatHistoryProgressFromNotif(const platform::Notification& notification);
  void showExportChatHistoryProgressVC(const std::optional<ChatHistoryList>& chatList,
                                       const std::optional<QString>& chatRoomName,
                                       const std::optional<QString>& fileURL);
  // ExportChatHistoryProgressViewControllerDelegate
  void closeExportChatHisotryProgressViewController();

  CustomTittleWindowController* exportChatHistoryWindowViewController() const {
    return exportChatHistoryWindowViewController_;
  }
  CustomTittleWindowController* exportChatHistoryProgressWindowViewController() const {
    return exportChatHistoryProgressWindowViewController_;
  }
  ExportChatHistoryViewController* exportChatHistoryViewController() const { return exportChatHistoryViewController_; }
  ExportChatHistoryProgressViewController* exportChatHistoryProgressViewController() const {
    return exportChatHistoryProgressViewController_;
  }

 private:
  // A new window for `content`, which leaves the previous window (closed and deleted).
  CustomTittleWindowController* replaceWindow(QPointer<CustomTittleWindowController>& window, QWidget* content,
                                              const QString& title);

  MainViewController* owner_;
  QPointer<CustomTittleWindowController> exportChatHistoryWindowViewController_;
  QPointer<CustomTittleWindowController> exportChatHistoryProgressWindowViewController_;
  QPointer<ExportChatHistoryViewController> exportChatHistoryViewController_;
  QPointer<ExportChatHistoryProgressViewController> exportChatHistoryProgressViewController_;
};
