#pragma once
// A post's files (neither pictures nor videos) as one row of square file chips, as many as fit
// in the view's width, with a small more button at the row's end when there are more files than
// fit. The post card shows it read-only; the editor with a delete button on each chip. The chips
// are painted, and taps found by hit-testing; it only lays out and reports taps, its owner
// decides what they do. GUI thread only.
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include "core/posts/PostFile.h"

class CursorButton;

class BVPostFilesContentView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kChipSide = 100;
  // Each chip keeps at least this much spare width in its slot.
  static constexpr int kMinChipSpacing = 16;
  static constexpr int kMaxColumns = 19;
  // Room kept at the right for the more button, and the button's side and top.
  static constexpr int kMoreButtonSide = 18;
  static constexpr int kMoreButtonTop = 41;
  static constexpr int kCloseButtonSide = 18;
  static inline const QString kMoreFileImage = QStringLiteral("icon_moment_morefile");

  explicit BVPostFilesContentView(QWidget* parent = nullptr);
  ~BVPostFilesContentView() override;

  // Stores both, then lays the row out again.
  void setupPostFiles(const QList<posts::PostFilePtr>& files, bool canEdit);
  // Lays the row out again (the editor calls it when its window changes size).
  void sizeChange();
  // Lays the row out again from scratch.
  void reloadFileView();

  // The number of chip columns of a row `width` wide (0 when not one fits).
  static int columnsForWidth(double width);

  const QList<posts::PostFilePtr>& postFiles() const { return postFiles_; }
  bool canEdit() const { return canEdit_; }
  // The chips now shown, left to right: their frames (the file of chip j is file j).
  const QList<QRectF>& fileItemViews() const { return fileItemViews_; }
  CursorButton* moreFileButton() const { return moreFileButton_; }
  QSizeF tempSize() const { return tempSize_; }
  // A chip's delete button, in this view's coordinates.
  static QRectF closeButtonRect(const QRectF& chip);

  // Taps on a chip, by its index (-1 is ignored).
  void onFileFullButton(int tag);
  void onFileCloseButton(int tag);
  void onMoreFileButton();

  QSize sizeHint() const override;

 Q_SIGNALS:
  // BVPostFilesContentViewDelegate.
  void postFileContentView_didTapFile(BVPostFilesContentView* view, const posts::PostFilePtr& file, int index);
  void postFileContentView_didTapDeleteFile(BVPostFilesContentView* view, const posts::PostFilePtr& file, int index);
  void postFileContentView_didTapMore(BVPostFilesContentView* view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintChip(QPainter& painter, const QRectF& frame, const posts::PostFile& file) const;

  QList<posts::PostFilePtr> postFiles_;
  bool canEdit_ = false;
  QList<QRectF> fileItemViews_;
  CursorButton* moreFileButton_ = nullptr;
  QSizeF tempSize_{0, 0};
};
