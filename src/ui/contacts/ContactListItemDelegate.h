#pragma once
// Paints the contact list's rows: each row gets a fresh ContactNSTableRowView (header, highlight,
// hover), then a header row its section header (ui/foundation/SectionHeader.h) and an item row a
// ContactTableCellView refilled for the row. A row's name is its tool tip.
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

#include "ui/contacts/ContactListData.h"
#include "ui/contacts/ContactTableCellView.h"

class ContactListModel;

class ContactListItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // `headerText` answers a header row's text; `collapsed` whether a section key is closed.
  ContactListItemDelegate(ContactListModel* model, std::function<QString(int row)> headerText,
                          std::function<bool(int key)> collapsed, QObject* parent = nullptr);
  ~ContactListItemDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // Fills the cell for an item row as paint() does, without painting.
  const ContactTableCellView& fill(int row) const;

  // Repainted when a late picture arrives.
  void setView(QAbstractItemView* view) { view_ = view; }

 private:
  ContactListModel* model_;
  std::function<QString(int)> headerText_;
  std::function<bool(int)> collapsed_;
  mutable ContactTableCellView cell_;
  QPointer<QAbstractItemView> view_;
};
