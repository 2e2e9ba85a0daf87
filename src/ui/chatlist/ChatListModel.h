#pragma once
// The rows a chat list shows, as an item model for a QListView painted by ChatListItemDelegate:
// chatlist::kChatListRowRole gives each row's record (a QVariant of chatlist::ChatListRow).
// Main thread only.
#include <QAbstractListModel>
#include <QList>

#include "core/chatlist/ChatListRow.h"

class ChatListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ChatListModel(QObject* parent = nullptr);
  ~ChatListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const QList<chatlist::ChatListRow>& rows() const { return rows_; }
  // Replaces every row (the view's selection is cleared, as after reloading a table). A long
  // list of old rows is let go on a worker thread.
  void setRows(const QList<chatlist::ChatListRow>& rows);
  static constexpr int kReleaseOnMainAtMost = 200;
  // Puts a fresh record of the same chat at the position and redraws that row only.
  void replaceRow(int row, const chatlist::ChatListRow& fresh);
  // Redraws every row without changing the list (the selection stays).
  void refreshAll();

 private:
  QList<chatlist::ChatListRow> rows_;
};
