#pragma once
// The application's image view: shows a picture (still or animated) scaled and aligned inside its
// bounds. Every image view of the application also carries these operations: the file a picture
// was dropped from, the picture at its full size, the scale at which it is drawn, the rectangle
// it occupies, and animated GIFs loaded by name through one cache shared by all views.
//
// Coordinates are the widget's own (y grows downwards): "top" alignment puts the picture at the
// top edge. Sizes are in points (device-independent pixels).
//
// Where the code lives: the view itself in ImageView.cpp; the operations every image view carries
// in ImageViewScaledImage.cpp.
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "ui/foundation/AnimatedImage.h"
#include "ui/foundation/AnimatedImageCache.h"

namespace foundation {

class ImageView : public QWidget {
  Q_OBJECT

 public:
  enum class Scaling { ProportionallyDown = 0, AxesIndependently = 1, None = 2, ProportionallyUpOrDown = 3 };
  enum class Alignment { Center = 0, Top, TopLeft, TopRight, Left, Bottom, BottomLeft, BottomRight, Right };

  // The drag operation a source offers when it leaves the choice of operation to the target.
  // Qt has no such operation; sources that leave the choice open offer link besides copy and
  // move (file managers do), while a drag limited to copy and move wants one of those two.
  static constexpr Qt::DropAction kGenericDropAction = Qt::LinkAction;

  explicit ImageView(QWidget* parent = nullptr);
  ~ImageView() override;

  // The picture's first frame (a null image when there is none).
  QImage image() const;
  // A still picture; a null image clears the view.
  void setImage(const QImage& image);
  // The whole picture with its frames; a null pointer when there is none.
  AnimatedImagePtr animatedImage() const;
  void setAnimatedImage(const AnimatedImagePtr& image);

  Scaling imageScaling() const { return imageScaling_; }  // proportionally down at first
  void setImageScaling(Scaling scaling);
  Alignment imageAlignment() const { return imageAlignment_; }  // centre at first
  void setImageAlignment(Alignment alignment);
  // Whether an animated picture plays (on at first); off shows its first frame.
  bool animates() const { return animates_; }
  void setAnimates(bool animates);
  // Only an editable view takes drops (off at first, as drops change the picture).
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);

  // ---- Shared image-view operations ------------------------------------------------------
  // The file last dropped on the view (an empty QUrl until then).
  QUrl fileURL() const { return fileURL_; }
  void setFileURL(const QUrl& url);
  // The picture at its full size: the larger of its point and pixel sizes, 2.5 times that when
  // fileURL is a PDF file. A null image when the view shows nothing.
  QImage originalImage() const;
  // The scale at which originalImage() / the picture would be drawn; (1, 1) without a picture.
  QSizeF originalImageRatio() const;
  QSizeF imageRatio() const;
  // The rectangle the picture occupies; the zero rectangle for a picture under 1 point.
  QRectF scaledImageRect() const;

  // Key of the GIF the view was last asked to show; empty text when never set.
  QString gifReuseKey() const { return gifReuseKey_; }
  void setGifReuseKey(const QString& key);
  // Decoded GIFs by name, one cache for the whole process.
  static AnimatedImageCache& imageCache();
  // Shows the named GIF: from the cache, else the application's images, else the file
  // name + ".gif" in the emoji folder, read off the GUI thread. The picture is set when it
  // arrives only while the view still waits for it and its reuse key is "none" or the key
  // given. A name found nowhere shows (and caches) an empty picture.
  void loadGifWithName(const QString& name);
  void loadGifWithName(const QString& name, const QString& reuseKey);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // A picture dropped on an editable view was read and is now shown.
  void imageDropped(const QUrl& fileURL);

 protected:
  // The rectangle pictures are drawn into (the contents rectangle).
  QRectF drawingRect() const;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct GifWaiter;
  static QHash<QString, QList<GifWaiter>>& pendingGifLoads();
  // The emoji folder's file for a GIF name; a null QString when the name has no usable bare name.
  static QString emojiFilePath(const QString& name);
  static AnimatedImagePtr resourceImage(const QString& name);

  QSizeF ratioForImageSize(const QSizeF& size) const;
  void applyImage(const AnimatedImagePtr& image);
  void showGif(const AnimatedImagePtr& image);
  void deliverGif(const AnimatedImagePtr& image, quint64 request, const QString& reuseKey);
  void scheduleNextFrame();
  void advanceFrame();

  AnimatedImagePtr image_;
  Scaling imageScaling_ = Scaling::ProportionallyDown;
  Alignment imageAlignment_ = Alignment::Center;
  bool animates_ = true;
  bool editable_ = false;
  QUrl fileURL_;
  QString gifReuseKey_ = QStringLiteral("");
  // Bumped whenever a picture is asked for, so that late arrivals for older asks are dropped.
  quint64 imageRequest_ = 0;
  qsizetype frame_ = 0;
  int loopsDone_ = 0;
  QTimer frameTimer_;
};

}  // namespace foundation
