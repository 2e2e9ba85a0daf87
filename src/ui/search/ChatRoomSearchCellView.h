#pragma once
// The painted row of a conversation's search list: a found message (sender, date, excerpt with
// the match marked) or a member (name, "(Yourself)" on the own row), with the account's round
// avatar: its photo, or its initials on the account's colour.
#include <QImage>
#include <QStyledItemDelegate>

#include "core/search/ChatRoomSearchDataModel.h"

Q_DECLARE_METATYPE(ChatRoomSearchDataModelPtr)

namespace chatroomsearchcell {
inline constexpr int kRowRole = Qt::UserRole + 1;     // ChatRoomSearchDataModelPtr
inline constexpr int kMarkedRole = Qt::UserRole + 2;  // bool: the arrow keys' row
inline constexpr int kRowHeight = 52;
}  // namespace chatroomsearchcell

class ChatRoomSearchCellView : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The account's photo as the chat list and contact rows load it; null while it has none.
  QImage rowPicture(const QString& photoKey) const;
};
