/*
 * Draws conversation rows with one shared cell object that is refilled from the model index before
 * a row is painted or its tool tip is shown, so a caller must not expect the cell to keep an
 * earlier row. Painting also records the widgets drawn into; when a picture arrives, the cell's
 * handler goes through that record to ask for repaints and then signals the arrival.
 */
#include "ui/chatlist/ChatListItemDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "core/chatlist/ChatListRow.h"
#include "ui/chatlist/ChatListRoles.h"
#include "ui/foundation/PlainToolTip.h"

ChatListItemDelegate::ChatListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {
  // A picture that arrives late is drawn at the next paint of its row (the provider keeps it),
  // whichever row the shared row object showed when it came.
  cell_.setAvatarArrivedHandler([this](const QString& key, bool) {
    // Entries whose widget is gone are only skipped here; the next paint() removes them.
    for (const QPointer<QWidget>& widget : paintedWidgets_) {
      if (!widget) continue;
      // An item view draws its rows on its viewport, so the viewport is what has to be updated.
      if (auto* view = qobject_cast<QAbstractItemView*>(widget.data())) {
        view->viewport()->update();
      } else {
        widget->update();
      }
    }
    Q_EMIT avatarArrived(key);
  });
}

ChatListItemDelegate::~ChatListItemDelegate() {
  // The handler captures this and reads paintedWidgets_, which is destroyed before cell_, so it is
  // taken off while both still exist.
  cell_.setAvatarArrivedHandler({});
}

void ChatListItemDelegate::setSelectMode(bool selectMode) {
  selectMode_ = selectMode;
}

const ChatTableCellView& ChatListItemDelegate::fill(const QModelIndex& index) const {
  // The reset comes first because an index without a row record skips setData() and would
  // otherwise keep the previous row's data.
  cell_.prepareForReuse();
  cell_.setDisplayNameDelegate(displayNameDelegate_);
  cell_.setSelectMode(selectMode_);
  const QVariant value = index.data(chatlist::kChatListRowRole);
  if (value.canConvert<chatlist::ChatListRow>()) cell_.setData(value.value<chatlist::ChatListRow>(), false);
  if (selectMode_) cell_.setSelected(index.data(chatlist::kChatListCheckedRole).toBool());
  return cell_;
}

void ChatListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  if (option.widget) {
    QWidget* widget = const_cast<QWidget*>(option.widget);
    bool known = false;
    // Going backwards lets removeAt() drop dead entries without shifting those still to be
    // visited.
    for (qsizetype i = paintedWidgets_.size() - 1; i >= 0; --i) {
      if (!paintedWidgets_[i]) {
        paintedWidgets_.removeAt(i);
      } else if (paintedWidgets_[i] == widget) {
        known = true;
      }
    }
    if (!known) paintedWidgets_.append(widget);
  }
  fill(index);
  const QVariant value = index.data(chatlist::kChatListRowRole);
  const bool favorite =
      value.canConvert<chatlist::ChatListRow>() && chatlist::rowIsFavorite(value.value<chatlist::ChatListRow>());
  cell_.paint(painter, option.rect, option.state.testFlag(QStyle::State_MouseOver),
              option.state.testFlag(QStyle::State_Selected), favorite);
}

QSize ChatListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), ChatTableCellView::kRowHeight);
}

bool ChatListItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  // Other help events, and a tool tip asked for outside the rows, get the base class's handling.
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString tip = fill(index).toolTip();
  if (tip.isEmpty()) {
    // Hides the tip of a row visited before, which could otherwise stay up over a row that has
    // none.
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPos(), foundation::plainToolTip(tip), view->viewport(), option.rect);
  }
  return true;
}
