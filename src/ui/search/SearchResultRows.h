#pragma once
// The painting of the global search's rows: collapsible section headers, the ID-lookup row,
// contacts, bots and groups as contact rows, chats with their matching messages as chat rows, and
// the single messages of one room. Painted cells, no widget per row.
#include <QStyledItemDelegate>

class SearchViewController;

namespace searchrows {

extern const QString kIdRowImage;
extern const QString kCollapsedImage;
extern const QString kExpandedImage;

class SearchRowPainter : public QStyledItemDelegate {
 public:
  SearchRowPainter(SearchViewController& owner, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  SearchViewController& owner_;
};

}  // namespace searchrows
