#pragma once
// What the right pane of the main window shows for a chat that is open in a window of its own:
// a picture, two lines of text and two buttons, one bringing the chat back into the pane
// ("Show Here"), one raising its window ("Show Separate Window").
//
// The delegate (SeperatedWindowTipViewControllerDelegate, the main view) is whoever connects to
// the two signals. GUI thread only.
#include <QWidget>
#include <optional>

#include "core/chatlist/ChatListRow.h"

class BVGradientView;
class CursorButton;
class QLabel;

class SeperatedWindowTipViewController : public QWidget {
  Q_OBJECT

 public:
  explicit SeperatedWindowTipViewController(QWidget* parent = nullptr);
  ~SeperatedWindowTipViewController() override;

  // The room the tip stands for; kept while the tip is hidden or covered.
  const std::optional<chatlist::ChatListRow>& currentChatRoom() const { return currentChatRoom_; }
  void setCurrentChatRoom(const chatlist::ChatListRow& room) { currentChatRoom_ = room; }

  QLabel* tipImageView() const { return tipImageView_; }
  QLabel* tipLabel() const { return tipLabel_; }
  QLabel* tipLabel2() const { return tipLabel2_; }
  CursorButton* showHereButton() const { return showHereButton_; }
  CursorButton* showWindowsButton() const { return showWindowsButton_; }
  BVGradientView* showHereBgView() const { return showHereBgView_; }

 public Q_SLOTS:
  // The buttons' actions.
  void showHere();
  void showWindow();

 Q_SIGNALS:
  // Bring the chat back into the right pane.
  void closeSeperatedWindow();
  // Raise the chat's own window.
  void showSeperatedWindow();

 private:
  void setupUi();
  void viewDidLoad();

  std::optional<chatlist::ChatListRow> currentChatRoom_;
  QLabel* tipImageView_ = nullptr;
  QLabel* tipLabel_ = nullptr;
  QLabel* tipLabel2_ = nullptr;
  CursorButton* showHereButton_ = nullptr;
  CursorButton* showWindowsButton_ = nullptr;
  BVGradientView* showHereBgView_ = nullptr;
};
