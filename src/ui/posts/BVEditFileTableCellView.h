#pragma once
// The row of the post editor's file list for a file that is neither picture nor video: its type
// icon, the name (elided in the middle, never clipped), the size text, a remove button and a
// button over the whole row that opens the file. A small widget: the editor's list holds a
// handful of files. GUI thread only.
#include <QImage>
#include <QString>
#include <QWidget>

class CursorButton;
class BVEditFileTableCellView;

// Each operation has a default that does nothing, so a host answers only what it handles.
class BVEditFileTableCellViewDelegate {
 public:
  virtual ~BVEditFileTableCellViewDelegate() = default;
  virtual void editFileTableView_tapCloseButton(BVEditFileTableCellView& cell) { (void)cell; }
  virtual void editFileTableView_tapFullButton(BVEditFileTableCellView& cell) { (void)cell; }
  // Sent by the editor's photo row, not by this row.
  virtual void editFileTableView_editImage(BVEditFileTableCellView& cell, const QImage& image) {
    (void)cell, (void)image;
  }
};

class BVEditFileTableCellView : public QWidget {
  Q_OBJECT

 public:
  static QString cellReuseIdentifier() { return QStringLiteral("BVEditFileTableCellView"); }
  // The row height the file list gives file rows.
  static int cellNeedHeight() { return 64; }

  explicit BVEditFileTableCellView(QWidget* parent = nullptr);

  // Held weakly: the host clears it (or outlives the row).
  BVEditFileTableCellViewDelegate* delegate = nullptr;

  // What the editor's list fills: the icon from the name, the name, the size text.
  void setFile(const QString& fileName, qint64 sizeBytes);
  void setFileIcon(const QImage& icon);
  void setFileName(const QString& name);
  void setFileSizeText(const QString& text);
  QString fileName() const { return fileName_; }
  QString fileSizeText() const { return fileSizeText_; }
  const QImage& fileIcon() const { return fileIcon_; }
  // The name as painted at the row's current width.
  QString shownFileName() const;

  CursorButton* closeButton() const { return closeButton_; }
  CursorButton* fullButton() const { return fullButton_; }

  void onCloseButton();
  void onFullButton();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect cornerRect() const;
  QRect nameRect() const;

  QString fileName_;
  QString fileSizeText_;
  QImage fileIcon_;
  CursorButton* closeButton_ = nullptr;
  CursorButton* fullButton_ = nullptr;
};
