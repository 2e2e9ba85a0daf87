#pragma once
// The contact list's rows as an item model for its table, painted by ContactListItemDelegate:
// one column, one row per layout row (rows()). Main thread only.
#include <QAbstractTableModel>
#include <QList>

#include "ui/contacts/ContactListData.h"

class ContactListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ContactListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const QList<contactlist::Row>& rows() const { return rows_; }
  // Replaces every row (a whole reload; the selection is cleared).
  void setRows(const QList<contactlist::Row>& rows);

 private:
  QList<contactlist::Row> rows_;
};
