#pragma once
// One tile of the album window's grid: the item's picture (aspect-fill, rounded 4; a video's
// thumbnail with the play mark) and, in select mode, its check box. A plain object the grid
// paints into a rectangle (no widget per tile); the grid hit-tests clicks. GUI thread only.
#include <QImage>
#include <QRect>
#include <QString>

#include "core/posts/PostFile.h"

class QPainter;

class AlbumItemCollectionViewCell {
 public:
  static constexpr int kCornerRadius = 4;
  static constexpr int kCheckSide = 22;
  static constexpr int kCheckInset = 6;
  static constexpr int kPlaySide = 32;
  static QString cellReuseIdentifier() { return QStringLiteral("AlbumItemCollectionViewCell"); }

  // The file shown.
  posts::PostFilePtr representedObj;
  // Ticked in select mode; the grid is in select mode.
  bool isChecked = false;
  bool isSelectMode = false;
  // The picture shown; null until it arrives.
  QImage presentImage;

  bool playShown() const { return representedObj && representedObj->isVideoFile(); }
  // "button_control_checkbox_on" or "_off" by isChecked; shown only in select mode.
  QString checkImageName() const;
  bool checkShown() const { return isSelectMode; }

  void paint(QPainter* painter, const QRect& tile) const;
  static QRect checkRect(const QRect& tile);
};
