#pragma once
// The main window's join-group window ("MainVCPopupJoinGroupVC" {"group"} or {"dataDict",
// "qrCodeToken"}; the add-contact window; the sub-group list): made on the first opening and
// reused until closeAll(); every opening replaces the three inputs, refills the group pane and
// shows the window. GUI thread.
#include <QPointer>
#include <QVariantMap>
#include <memory>

class CustomTittleWindowController;
class GroupInfo;
class GroupJoinViewController;
class QWidget;

class GroupJoinWindow {
 public:
  GroupJoinWindow();
  ~GroupJoinWindow();
  GroupJoinWindow(const GroupJoinWindow&) = delete;
  GroupJoinWindow& operator=(const GroupJoinWindow&) = delete;

  // `userInfo` of the notification: "group" (a GroupInfoPtr), or "dataDict" (the code
  // information, a map) and "qrCodeToken" (text); absent keys give none. `over`: the window it
  // opens over the middle of (may be null).
  void open(const QVariantMap& userInfo, QWidget* over);
  void open(const std::shared_ptr<GroupInfo>& group, const QVariantMap& dataDict, const QString& qrCodeToken,
            QWidget* over);
  // Closes and forgets the window and its content.
  void closeAll();

  CustomTittleWindowController* windowController() const { return windowController_; }
  GroupJoinViewController* viewController() const { return viewController_; }

  // The content of a join window for a sub-group (its record, then reloadUI), for a host that
  // shows it in a window of its own (the sub-group list's join hook).
  static GroupJoinViewController* makeForSubGroup(const std::shared_ptr<GroupInfo>& subGroup);

 private:
  QPointer<CustomTittleWindowController> windowController_;
  QPointer<GroupJoinViewController> viewController_;
};
