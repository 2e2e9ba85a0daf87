/*
 * Keeps a list of rows and serves it under a single role. A full replacement goes through a model
 * reset, which makes attached views drop their selection, while a single fresh row or a plain
 * redraw is announced with dataChanged and leaves the selection alone.
 */
#include "ui/chatlist/ChatListModel.h"

#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"
#include "ui/chatlist/ChatListRoles.h"

ChatListModel::ChatListModel(QObject* parent) : QAbstractListModel(parent) {}

ChatListModel::~ChatListModel() = default;

int ChatListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != chatlist::kChatListRowRole) return {};
  if (index.row() < 0 || index.row() >= rows_.size()) {
    DLogError("Invalid row %ld for source count %lu", static_cast<long>(index.row()),
              static_cast<unsigned long>(rows_.size()));
    return {};
  }
  return QVariant::fromValue(rows_.at(index.row()));
}

void ChatListModel::setRows(const QList<chatlist::ChatListRow>& rows) {
  QList<chatlist::ChatListRow> old;
  beginResetModel();
  // The swap takes the old rows out without copying. Up to 200 of them are freed here when old
  // goes out of scope; 201 or more are moved to the global queue.
  old.swap(rows_);
  rows_ = rows;
  endResetModel();
  // Freeing thousands of rooms with their contacts and messages would hold the main thread; the
  // records are plain values, so any thread may drop the last reference.
  if (old.size() > kReleaseOnMainAtMost) platform::DispatchQueue::global()->async([old = std::move(old)] {});
}

void ChatListModel::replaceRow(int row, const chatlist::ChatListRow& fresh) {
  if (row < 0 || row >= rows_.size()) return;
  rows_[row] = fresh;
  const QModelIndex at = index(row);
  Q_EMIT dataChanged(at, at);
}

void ChatListModel::refreshAll() {
  // With no rows the last index would be index(-1), which is invalid.
  if (rows_.isEmpty()) return;
  Q_EMIT dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
}
