#pragma once
// One tile of the wallpaper chooser, 100 x 100: the plain background as a white tile, a built-in
// picture scaled down into it, an imported picture filling it (centred, cut at the edges), or a
// picture of the file store downloaded for its key; the current tile is ringed with the accent
// gradient. A late download is shown only while the tile still waits for the same key. GUI thread.
#include <QImage>
#include <QString>
#include <QWidget>

class ChatWallpaperCollectionViewItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileSide = 100;

  explicit ChatWallpaperCollectionViewItem(QWidget* parent = nullptr);

  static QString cellReuseIdentifier() { return QStringLiteral("ChatWallpaperCollectionViewItem"); }

  void setWallpaperKey(const QString& key);
  const QString& wallpaperKey() const { return wallpaperKey_; }
  void setIsCurrent(bool current);
  bool isCurrent() const { return isCurrent_; }
  // The add tile: "icon_basic_addphoto" on a border of "EBEBEB".
  void useAddButtonMode();
  bool isAddButton() const { return addButton_; }
  // Back to an empty, not current tile.
  void prepareForReuse();

  const QImage& image() const { return image_; }
  const QString& reuseKey() const { return reuseKey_; }
  bool isWhiteTile() const { return white_; }

 Q_SIGNALS:
  void clicked(ChatWallpaperCollectionViewItem* item);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void download(const QString& key);

  QString wallpaperKey_;
  QString reuseKey_;
  QImage image_;
  bool isCurrent_ = false;
  bool addButton_ = false;
  bool white_ = false;
  bool fill_ = false;  // cover the tile rather than fit in it
};
