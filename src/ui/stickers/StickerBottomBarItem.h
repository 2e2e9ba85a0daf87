#pragma once
// The cell of a sticker tab strip (the picker page's sets, the GIF picker's tabs): one icon on the
// window's light background, under a translucent black highlight while the tab is selected. The
// owner fills the icon. GUI thread only.
#include <QImage>
#include <QString>
#include <optional>

#include "ui/stickers/StickerCollectionView.h"

class StickerBottomBarItem : public StickerCollectionItem {
  Q_OBJECT

 public:
  static QString reuseIdentifier() { return QStringLiteral("StickerBottomBarItem"); }

  explicit StickerBottomBarItem(QObject* parent = nullptr);

  // The key of the icon being loaded; a late load applies only while it matches.
  std::optional<QString> reloadKey;
  QImage image;
  // The highlight's colour now: translucent black while selected, clear otherwise.
  QColor hilightColor() const;

  void prepareForReuse() override;
  void paint(QPainter& painter, const QRect& rect, qint64 clockMs) override;
  std::optional<QCursor> cursor() const override;
};
