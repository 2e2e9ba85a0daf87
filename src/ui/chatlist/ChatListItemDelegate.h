#pragma once
// Paints the rows of a list of conversations: one ChatTableCellView, refilled for each row from
// the item's chatlist::kChatListRowRole (and, in select mode, kChatListCheckedRole), then
// painted at the row's rectangle. Hover comes from the style option (the view needs hover
// events on its viewport). A row's name is its tool tip.
#include <QPointer>
#include <QStyledItemDelegate>

#include "ui/chatlist/ChatTableCellView.h"

class ChatTableViewCellDisplayNameDelegate;

class ChatListItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ChatListItemDelegate(QObject* parent = nullptr);
  ~ChatListItemDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Height 64; the width the view offers.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // Edit mode: a check box before every avatar, ticked by kChatListCheckedRole.
  void setSelectMode(bool selectMode);
  bool selectMode() const { return selectMode_; }
  // Not owned; the owner clears it before the delegate goes.
  void setDisplayNameDelegate(ChatTableViewCellDisplayNameDelegate* delegate) { displayNameDelegate_ = delegate; }

  // The row as last filled (for the list's own checks).
  const ChatTableCellView& cellView() const { return cell_; }
  // Fills the row object for the item as paint() does, without painting.
  const ChatTableCellView& fill(const QModelIndex& index) const;

 Q_SIGNALS:
  // A late avatar picture arrived; the views painted by this delegate have been asked to repaint.
  void avatarArrived(const QString& key);

 private:
  mutable ChatTableCellView cell_;
  bool selectMode_ = false;
  ChatTableViewCellDisplayNameDelegate* displayNameDelegate_ = nullptr;
  // The widgets this delegate painted into, repainted when a picture arrives.
  mutable QList<QPointer<QWidget>> paintedWidgets_;
};
