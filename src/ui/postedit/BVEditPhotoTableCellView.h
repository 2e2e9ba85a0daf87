#pragma once
// The photo or video row of the file list window, painted by the list (no widget per row): the
// preview centre-cropped into a rounded frame, the video mark, the remove button (editable lists)
// and, for a picture picked on this machine, the edit button. It only draws and hit-tests; the
// list owns the files and decides what a press does. GUI thread only.
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

class BVEditPhotoTableCellView {
 public:
  static constexpr int kRowHeight = 296;
  static constexpr int kInset = 12;
  static constexpr int kCloseSide = 24;
  static constexpr int kEditWidth = 72;
  static constexpr int kEditHeight = 28;
  static inline const QString kEditKey = QStringLiteral("btn_edit");

  static int cellNeedHeight() { return kRowHeight; }

  // What one row shows.
  struct Content {
    QImage preview;  // null while it is fetched, or when it could not be had
    bool isVideo = false;
    bool showClose = false;
    bool showEdit = false;
  };

  // The preview's frame inside the row.
  static QRectF previewRect(const QRectF& row);
  static QRectF closeButtonRect(const QRectF& row);
  static QRectF editButtonRect(const QRectF& row);

  static void paint(QPainter& painter, const QRectF& row, const Content& content);
};
