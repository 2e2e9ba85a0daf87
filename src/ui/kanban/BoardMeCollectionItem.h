#pragma once
// One tile of the my-kanbans page, painted (the page's grid is one painted view, no widget per
// tile): title over the background or cover picture, the age of the last activity, the card and
// due-date counts, the unread dot and the favourite star. A plain painter: the grid hands it the
// item, the tile's picture (already cut to the tile) and the hover state; hit-testing tells the
// star from the rest. GUI thread only.
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class BoardMeCellItem;
class KanbanData;
class QPainter;

class BoardMeCollectionItem {
 public:
  static constexpr QSize kItemSize{216, 144};
  static constexpr double kCorner = 16;
  static constexpr double kInset = 16;
  static constexpr double kStarSide = 24;
  static constexpr double kIconSide = 16;
  static constexpr double kDotSide = 8;
  static constexpr int kTitleLines = 2;

  enum class Hit { None, Tile, Favorite };

  // The kanban shows an uploaded picture (its cover), which wins over a built-in background.
  static bool hasCover(const KanbanData& kanban);
  static QString favoriteImageName(bool favorite);
  // The menu item's text key for the item's favourite state.
  static QString menuTitleKey(bool favorite);
  // The star's click target inside a tile.
  static QRectF favoriteRect(const QRectF& tile);
  static Hit hitTest(const QRectF& tile, const QPointF& point);

  // The item's picture cut to the tile (centre crop), from its cover (when it has one) or its
  // built-in background; null for none.
  static QImage tilePicture(const BoardMeCellItem& item, const QImage& cover);
  // Paints the tile with its picture from tilePicture() (null while there is none).
  static void paint(QPainter* painter, const QRectF& tile, const BoardMeCellItem& item, const QImage& picture,
                    bool hovered);
};
