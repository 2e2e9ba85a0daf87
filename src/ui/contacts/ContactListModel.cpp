#include "ui/contacts/ContactListModel.h"

ContactListModel::ContactListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ContactListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

// The delegate paints from rows(): the items carry no data of their own.
QVariant ContactListModel::data(const QModelIndex&, int) const {
  return {};
}

void ContactListModel::setRows(const QList<contactlist::Row>& rows) {
  beginResetModel();
  rows_ = rows;
  endResetModel();
}
