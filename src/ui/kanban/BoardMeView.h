#pragma once
// The my-kanbans page's view: the painted grid of the account's kanbans and, when there are
// none, the empty state. It shows the list it is given (updateBoardDatas) and reports clicks on a
// tile and on its favourite star (or the tile's one-item menu) through two callbacks. Cover
// pictures are fetched once per cover key, decoded off the GUI thread and kept while a shown
// kanban still uses them. GUI thread only.
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/kanban/BoardMeModelCellItem.h"

class BoardMeGridView;
class QLabel;
class QMenu;

class BoardMeView : public QWidget {
  Q_OBJECT

 public:
  using KanbanHandler = std::function<void(const KanbanDataPtr& kanban)>;

  explicit BoardMeView(QWidget* parent = nullptr);
  ~BoardMeView() override;

  // A tile was clicked; its favourite control was used.
  KanbanHandler kanbanTapHandler;
  KanbanHandler favoriteTapHandler;

  // A new list (none: nothing); the grid reloads and the empty state shows when it is empty.
  void updateBoardDatas(const std::optional<QList<BoardMeCellItemPtr>>& list);
  const QList<BoardMeCellItemPtr>& dataSource() const { return dataSource_; }

  // The tile's favourite control: favoriteTapHandler with the tile's kanban.
  void boardMeCellTapFavoriteButton(int index);
  // The tile's context menu (one item by its favourite state), shown at the point; null when out
  // of range.
  QMenu* showTileMenu(int index, const QPoint& globalPos);

  BoardMeGridView* collectionView() const { return collectionView_; }
  QWidget* spaceView() const { return spaceView_; }
  QLabel* spaceTopLabel() const { return spaceTopLabel_; }
  QLabel* spaceSubLabel() const { return spaceSubLabel_; }
  // The decoded cover of a cover key (null while none).
  QImage coverImage(const QString& coverObject) const { return covers_.value(coverObject); }

 private:
  void setupUi();
  void selectTile(int index);
  void requestCovers();
  void coverBytesArrived(const QString& coverObject, const std::optional<QByteArray>& data);
  // The tile's picture, cut once per source picture and kept while shown.
  QImage tilePicture(int index);

  BoardMeGridView* collectionView_ = nullptr;
  QWidget* spaceView_ = nullptr;
  QLabel* spaceImageView_ = nullptr;
  QLabel* spaceTopLabel_ = nullptr;
  QLabel* spaceSubLabel_ = nullptr;
  QPointer<QMenu> menu_;
  QList<BoardMeCellItemPtr> dataSource_;
  QHash<QString, QImage> covers_;
  QSet<QString> coversAsked_;
  // Source picture (QImage::cacheKey) to its cut for a tile.
  QHash<qint64, QImage> tilePictures_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
