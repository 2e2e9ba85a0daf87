#pragma once
// The notification list's table: the entries as an item model, the delegate that paints each
// visible row with one shared NotificationListCell, and the view, which also plays reaction GIFs
// in the rows on screen only (one frame clock subscription while such a row was painted).
#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include "ui/notifications/NotificationListCell.h"

namespace foundation {
class ImageView;
}

class NotificationListItems : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kInfoRole = Qt::UserRole + 1;
  using QAbstractListModel::QAbstractListModel;

  void setEntries(const QList<NotificationInfoPtr>& entries);
  const QList<NotificationInfoPtr>& entries() const { return entries_; }
  NotificationInfoPtr entryAt(int row) const { return entries_.value(row); }
  // Every row repaints (a row became read).
  void reloadData();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<NotificationInfoPtr> entries_;
};

class NotificationListTableView;

class NotificationListItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit NotificationListItemDelegate(NotificationListTableView* view);
  ~NotificationListItemDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Fills the shared row for the item, as painting does.
  const NotificationListCell& fill(const QModelIndex& index) const;

 private:
  NotificationListTableView* view_;
  mutable NotificationListCell cell_;
};

class NotificationListTableView : public QListView {
  Q_OBJECT

 public:
  explicit NotificationListTableView(QWidget* parent = nullptr);
  ~NotificationListTableView() override;

  NotificationListItems* items() const { return items_; }
  NotificationListItemDelegate* rowDelegate() const { return delegate_; }
  // The current frame of the named GIF for a row painted at `rect` now (null while it loads).
  QImage gifFrame(const QString& name, const QRect& rect);
  // GIFs drawn by the last paint (for tests: what plays).
  int playingGifRows() const { return static_cast<int>(gifRects_.size()); }
  bool gifClockRunning() const { return clockId_ != 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tick(qint64 nowMs);

  NotificationListItems* items_;
  NotificationListItemDelegate* delegate_;
  QHash<QString, QPointer<foundation::ImageView>> gifLoaders_;  // names asked for, loading into the shared cache
  QList<QRect> gifRects_;                                       // rows with a GIF in the last paint
  int clockId_ = 0;
  qint64 frameMs_ = 0;
};
