#pragma once
// One grid of the emoji picker: a list view over the emoji records, each item 40 x 40 points
// painted by a delegate (the emoji's animated GIF over its background, with the selection mark
// of the user's current reaction), no widget per emoji. Animated pictures move on the shared
// frame clock only while the grid is on screen.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <optional>

#include "core/emoji/EmojiResourceDataModel.h"

namespace emojipicker {

// The records a grid shows and how each item is marked.
class EmojiGridModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { NameRole = Qt::UserRole + 1, SelectedRole, DefaultBackgroundRole };
  using QAbstractListModel::QAbstractListModel;

  // The list shown; nothing shows an empty grid.
  void setList(const std::optional<EmojiResourceList>& list);
  const EmojiResourceList& list() const { return list_; }
  EmojiResourceDataModelPtr recordAt(int row) const { return list_.value(row); }

  // The reaction value whose item carries the selection mark; nothing leaves every item as it is.
  void setSelectedValue(std::optional<qint64> value);
  // Whether items show their default background.
  void setDefaultBackgroundHidden(bool hidden);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  EmojiResourceList list_;
  std::optional<qint64> selectedValue_;
  bool defaultBackgroundHidden_ = false;
};

class EmojiGridItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class EmojiGridView : public QListView {
  Q_OBJECT

 public:
  static constexpr int kItemSide = 40;
  static constexpr int kInterItemSpacing = 4;
  static constexpr int kLineSpacing = 0;

  explicit EmojiGridView(QWidget* parent = nullptr);

  EmojiGridModel* gridModel() const { return model_; }
  // Reloads every item (the list or the marks changed).
  void reloadData();
  // Where an item sits, in the view's coordinates (for tests and hover).
  QRect itemRect(int row) const;
  int hoveredRow() const { return hoveredRow_; }

 Q_SIGNALS:
  // An item was chosen with the mouse.
  void itemChosen(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void updateClock();
  bool wantsFrames() const;

  EmojiGridModel* model_;
  int frameSubscription_ = 0;
  int hoveredRow_ = -1;
};

}  // namespace emojipicker
