#include "ui/contacts/ContactListModel.h"

ContactListModel::ContactListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ContactListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole) return {};
  return {};
}

void ContactListModel::setRows(const QList<contactlist::Row>& rows) {
  beginResetModel();
  rows_ = rows;
  endResetModel();
}
