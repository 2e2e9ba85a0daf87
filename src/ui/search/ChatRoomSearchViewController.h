#pragma once
// A conversation's search bar under the chat header: a query field with a sender filter, the
// result list, the position of the chosen result and arrows to the next older or newer one. Enter
// searches; choosing a result collapses the list and asks the owner to scroll to the message. The
// member button (or a click on the sender's name) lists the members instead; choosing one limits
// the next searches to that member's messages. GUI thread only; a search reads off it on the
// account's read-only pool, the list keeping its rows until the latest search's answer comes, and
// the rows drawn or chosen read their records off it too.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/search/ChatRoomSearchViewModel.h"

class BoardCursorButton;
class ChatRoom;
class FocusEventTextField;
class GroupInfo;
class MessageProtocol;
class QLabel;
class QListView;
class QPushButton;

class ChatRoomSearchViewControllerDelegate {
 public:
  virtual ~ChatRoomSearchViewControllerDelegate() = default;
  virtual void onChatroomSearchViewNeedHide() = 0;
  // The total height the panel needs (bar plus list).
  virtual void onChatroomSearchViewNeedChangeHeightWithHeight(float height) = 0;
  virtual void onChatroomSearchViewSelectMessageWithChatObject(const std::shared_ptr<MessageProtocol>& object) = 0;
  virtual void onChatroomSearchViewNotFound() = 0;
};

class ChatRoomSearchViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr float kTopViewH = 40;
  static constexpr float kSearchCellH = 52;
  static constexpr float kMaxListH = 200;
  static constexpr int kLeadingNormal = 48;
  static constexpr int kLeadingSearchMember = 12;

  explicit ChatRoomSearchViewController(QWidget* parent = nullptr);
  ~ChatRoomSearchViewController() override;

  // The owner; not owned. Calls go nowhere once it is gone (the owner clears it when it goes).
  void setDelegate(ChatRoomSearchViewControllerDelegate* delegate) { delegate_ = delegate; }

  // Opens the panel on a group or one-to-one room: rows and field emptied, the field focused;
  // showMember lists the members. The sender filter and member picking of an earlier opening stay.
  void setupRoomInfoWithRoomInfo(const std::shared_ptr<GroupInfo>& group, const std::shared_ptr<ChatRoom>& room,
                                 bool showMember);
  // Esc while the panel shows: walks back text, then the sender, then answers true (close).
  bool checkESCButton();

  // Actions.
  void onSenderSearchButton();
  void onNameLabel();
  void onClearTextButton();
  void onCloseButton();
  void onUpButton();
  void onDownButton();

  // Keys of the field (Enter, Up, Down, Backspace); true when handled.
  bool doCommand(int key);
  // A row chosen by the mouse.
  void chooseRow(int row);

  ChatRoomSearchViewModel& viewModel() { return model_; }
  int selectIndex() const { return selectIndex_; }
  bool inSelectMessageMode() const { return inSelectMessageMode_; }
  float listHeight() const { return listHeight_; }
  FocusEventTextField* searchTextField() const { return searchTextField_; }
  BoardCursorButton* upButton() const { return upButton_; }
  BoardCursorButton* downButton() const { return downButton_; }
  BoardCursorButton* searchMemberButton() const { return searchMemberButton_; }
  QPushButton* clearTextButton() const { return clearTextButton_; }
  QLabel* resultCountLabel() const { return resultCountLabel_; }
  QLabel* fromLabel() const { return fromLabel_; }
  QLabel* nameLabel() const { return nameLabel_; }
  QListView* tableView() const { return tableView_; }
  int textContentLeading() const { return textContentLeading_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onReload();
  void updateResultListHeight();
  void updateResultNavigation();
  void enterMemberPicking();
  // Lists a group's members once its member contacts are in: read off the GUI thread when they
  // are not, and listed when they come while the picking still runs.
  void listMembers(std::function<void(ChatRoomSearchViewModel&)> list);
  void leaveMemberPickingAndDropSender();
  void chooseMember(int row);
  void chooseResult(int row);
  void refreshLabels();
  void onTextChanged(const QString& text);
  void onFieldFocus();
  void emptyField();
  void reloadTable();

  ChatRoomSearchViewModel model_;
  ChatRoomSearchViewControllerDelegate* delegate_ = nullptr;
  class RowsModel;
  RowsModel* rows_ = nullptr;
  BoardCursorButton* searchMemberButton_ = nullptr;
  BoardCursorButton* upButton_ = nullptr;
  BoardCursorButton* downButton_ = nullptr;
  BoardCursorButton* closeSearchButton_ = nullptr;
  FocusEventTextField* searchTextField_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLabel* fromLabel_ = nullptr;
  QWidget* searchTextContentView_ = nullptr;
  QPushButton* clearTextButton_ = nullptr;
  QLabel* resultCountLabel_ = nullptr;
  QListView* tableView_ = nullptr;
  int textContentLeading_ = kLeadingNormal;
  int selectIndex_ = -1;
  // The chosen sender's name, shown after "From :".
  QString senderName_;
  bool inSelectMessageMode_ = false;
  float listHeight_ = 0;
};
