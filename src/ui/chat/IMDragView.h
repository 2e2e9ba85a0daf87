#pragma once
// The overlay that covers a chat view while the user drags files or a picture over it: a white
// veil, a dashed frame 10 pt inside its edges and, centred, the file icon with the line "Drag files
// here to send". It takes the drop and reports what was dropped (dragView). Painted; it keeps the
// frame it last built and builds it again only when it shows at a new size.
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QVariantList>
#include <QWidget>

class QMimeData;

class IMDragView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kIconSize = 30;
  static constexpr int kIconTitleGap = 10;
  static constexpr int kFrameInset = 10;
  static constexpr double kDashLength = 5;
  static constexpr int kTitleFontSize = 20;

  explicit IMDragView(QWidget* parent = nullptr);
  ~IMDragView() override;

  // A non-empty text replaces the title.
  void setupTitle(const QString& title);
  // The kanban card window's title: "Drag files here to add".
  static QString addFilesTitle();
  QString title() const { return title_; }
  // Showing brings the dashed frame up to date (updateShapLayer).
  void setVisible(bool visible) override;
  // Keeps the frame when it was built for the current bounds; otherwise builds a new one.
  void updateShapLayer();

  // The objects read from a drag, one per dragged thing in the drag's order: each local file as
  // its QUrl; a picture (QImage) only when the drag carries image data and no local file; else
  // its text (QString) when it carries text, other URLs as their text. Empty when nothing of
  // these can be read.
  static QVariantList readDropObjects(const QMimeData* mime);
  // A drop: reports what could be read (dragView) and answers true in any case, so a drop that
  // yields nothing is taken and swallowed.
  bool performDragOperation(const QMimeData* mime);

  // The frame's bounds and path, and how many frames were built (a kept frame keeps the count).
  QRect frameBoundsForTesting() const { return frameBounds_; }
  QRectF frameRectForTesting() const { return framePath_.boundingRect(); }
  int frameBuildCountForTesting() const { return frameBuilds_; }
  // Where the icon and the title are drawn, centred together in the overlay.
  QRect iconRect() const;
  QRect titleRect() const;

 Q_SIGNALS:
  // Something was dropped on the overlay and could be read (see readDropObjects).
  void dragView(IMDragView* view, const QVariantList& filePaths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QSize titleSize() const;
  QFont titleFont() const;

  QString title_;
  QImage icon_;
  QRect frameBounds_;
  QPainterPath framePath_;
  int frameBuilds_ = 0;
};
