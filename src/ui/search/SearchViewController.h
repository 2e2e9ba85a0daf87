#pragma once
// The global search pane of the main window: fed the text of the chat or contact list's search
// field, it shows the ID-lookup row, then up to six collapsible sections (contacts, groups, secret
// chats, chats whose messages contain the text, bots and business accounts, rooms with people who
// are not friends), or a line saying nothing was found. Names are filtered in memory at every keystroke; messages are
// searched off the GUI thread for texts of two characters or more, and an answer is shown only
// while its text is still the current one (a search overtaken by a newer text stops). Answers keep
// message ids; the rows on screen read their records off the GUI thread. A chat with two or more
// matching messages opens a list of those messages first. GUI thread only.
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <atomic>
#include <memory>
#include <variant>

#include "core/chatlist/ChatListRow.h"
#include "core/search/GlobalSearchModel.h"
#include "core/search/SearchShownMessages.h"
#include "platform/DispatchQueue.h"
#include "ui/chatlist/ChatTableViewCellDisplayNameDelegate.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class ChatRoom;
class Contact;
class GroupInfo;
class MessageProtocol;
class QLabel;
class QTableView;
class ChatListMenuHost;

// What the pane asks of the main window.
class SearchViewControllerDelegate {
 public:
  virtual ~SearchViewControllerDelegate() = default;
  using Record = std::variant<std::shared_ptr<Contact>, std::shared_ptr<ChatRoom>, std::shared_ptr<GroupInfo>>;
  // Open the conversation, at the message when one is given.
  virtual void searchChatroomOrGroupDidSelect(const Record& record, const std::shared_ptr<MessageProtocol>& target) = 0;
  // The pane now lists the matching messages of one room.
  virtual void changeSearchModeToOnlyChat(const Record& room, const QString& searchText) = 0;
  // Open the room or group in a window of its own.
  virtual void openInNewWindow(const chatlist::ChatListRow& room) = 0;
};

namespace chatlist {
class ChatListDisplayNames;
}

class SearchViewController : public DNMRAlertBaseViewController, public ChatTableViewCellDisplayNameDelegate {
  Q_OBJECT

 public:
  static constexpr int kHeaderHeight = 30;
  static constexpr int kRowHeight = 64;
  static constexpr int kDisplayNameCacheLimit = 100;

  explicit SearchViewController(QWidget* parent = nullptr);
  ~SearchViewController() override;

  void setDelegate(SearchViewControllerDelegate* delegate) { delegate_ = delegate; }

  void updateSearchText(const QString& text);
  void clearAllResult();
  void changeToShowCombineMode();
  // Reloads the lists and searches the current text again (after data changed elsewhere).
  void refreshSearchResultList();
  // Loads the lists off the GUI thread, one load at a time; only the latest load's lists are
  // installed (an earlier one is skipped, or dropped when it finishes), the current text is
  // matched against them, then listsLoaded is emitted. Each showing loads them; hiding drops them.
  void loadContactListDataSource();

  // One row of the table.
  struct Row {
    bool header = false;
    int section = 0;
    globalsearch::Result result;  // message mode: the room
    qint64 messageId = 0;         // message mode: the row's message
  };
  const QList<Row>& rows() const { return rows_; }
  // The header text of a section (its full count, also while collapsed).
  QString headerText(int section) const;
  // The record a row shows: a message-mode row's message, a chat row's only match; null when it
  // has none, or while it is read (the row is painted again once it comes).
  std::shared_ptr<MessageProtocol> shownMessage(const Row& row);
  // Message records kept for the rows shown.
  qsizetype shownRecordCount() const { return shown_.size(); }
  // A row chosen (click or keyboard); -1 does nothing. A match opens once its record is read.
  void selectRow(int row);
  int tableShowMode() const { return tableShowMode_; }
  const QSet<int>& collapsedSections() const { return collapsedSections_; }
  const QString& searchText() const { return searchText_; }
  // Whether the "nothing found" line shows: the text was matched against loaded lists, its
  // message search (when it has one) answered, and no section holds a result.
  bool showsNoResults() const;
  QTableView* tableView() const { return tableView_; }
  const globalsearch::Sections& sections() const { return sections_; }
  // The room shown in message mode.
  const globalsearch::Result& selectRoomInfo() const { return selectRoomInfo_; }

  // The right click on a row: its menu at the pointer (none for headers and the ID row).
  void tableViewRightClick(int row, const QPoint& globalPos);
  void openInNewWindow(const chatlist::ChatListRow& room);
  // The chat list's actions work for the search through this host (reloads, alerts, windows).
  ChatListMenuHost& menuHost();

  // ChatTableViewCellDisplayNameDelegate.
  QString chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) override;
  QString chatTableViewCellGetPhotoKeyFromAccountName(const QString& accountName) override;

 Q_SIGNALS:
  // A message search for the text was applied (tests wait for it).
  void chatResultsApplied(const QString& text);
  void listsLoaded();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The sections of the lists for the current text; the message search's answer stays.
  void filterLists();
  void searchChatHistory(const QString& text);
  // Lets the message search's answer and the records read for its rows go (the rows keep theirs
  // until rebuilt).
  void dropChats();
  void changeToShowChatMode(const globalsearch::Result& room);
  void rebuildRows();
  void reloadTable();
  // Shows or hides the "nothing found" line and places it under the ID row.
  void updateNoResults();
  // Opens the room or group of the result at its message (none for id 0 or a message gone).
  void openAt(const globalsearch::Result& result, qint64 messageId);

  SearchViewControllerDelegate* delegate_ = nullptr;
  QLabel* noResultLabel_ = nullptr;
  // The lists of this showing are installed (a text matched before then finds nothing yet).
  bool listsReady_ = false;
  // The text whose message search answered last.
  QString chatsAnsweredText_;
  QTableView* tableView_ = nullptr;
  class RowsModel;
  RowsModel* model_ = nullptr;

  globalsearch::Lists lists_;
  std::shared_ptr<platform::DispatchQueue> listsQueue_;
  std::shared_ptr<std::atomic<quint64>> listsGeneration_ = std::make_shared<std::atomic<quint64>>(0);
  globalsearch::Sections sections_;
  QList<Row> rows_;
  QString searchText_;
  // Message searches run one at a time; one whose text was replaced before it began is skipped.
  std::shared_ptr<platform::DispatchQueue> chatSearchQueue_;
  std::shared_ptr<std::atomic<quint64>> chatSearchGeneration_ = std::make_shared<std::atomic<quint64>>(0);
  int tableShowMode_ = 0;
  globalsearch::Result selectRoomInfo_;
  bool hasSelectRoom_ = false;
  QSet<int> collapsedSections_;
  // Members of the chosen group whose stored contact was brought up to their photo (at most
  // kDisplayNameCacheLimit; then it starts again).
  QSet<QString> memberPhotosUpdated_;
  globalsearch::ShownMessages shown_;
  class MenuHost;
  std::unique_ptr<MenuHost> menuHost_;
  chatlist::ChatListDisplayNames* displayNames_ = nullptr;
};
