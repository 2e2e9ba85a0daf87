// The chat list's search field: the rows whose shown name contains the text, updated as the text
// changes, and the "no results" line when none does.
#include <QLabel>
#include <QLineEdit>

#include "core/chatlist/ChatListRow.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/foundation/CursorButton.h"

void ChatListViewController::controlTextDidChange(const QString& text) {
  cancelSearchBtn_->setHidden(text.isEmpty());
  // The list follows the text itself: without the main window's global search this is the
  // only search there is, and with it the table is hidden while the text is not empty.
  searchDataSourceAndUpdateTableView();
  Q_EMIT onChatListSearchTextChange(text);
}

void ChatListViewController::searchFieldCommandDone() {
  if (searchTextField_->text().isEmpty()) searchDataSourceAndUpdateTableView();
}

void ChatListViewController::searchDataSourceAndUpdateTableView() {
  const QString text = searchTextField_->text();
  if (!text.isEmpty()) {
    selectRoom_ = ChatRoomPtr();
    searchResult_.clear();
    for (const chatlist::ChatListRow& row : dataSource_) {
      if (chatlist::rowMatchesSearch(row, text)) searchResult_.append(row);
    }
    searching_ = true;
  } else {
    searchResult_.clear();
    searching_ = false;
    cancelSearchBtn_->setHidden(true);
  }
  reloadTable();
}

void ChatListViewController::cancelSearchAction() {
  searchResult_.clear();
  searching_ = false;
  reloadTable();
  searchTextField_->clear();
  cancelSearchBtn_->setHidden(true);
  Q_EMIT onChatListSearchCancelButton();
}
