#pragma once
// The capture editor: the content of the window in which the user annotates a picture (lines,
// rectangles, text boxes, erasing, undo and redo) and then sends, forwards, copies or saves the
// result. It is given an image and hands back the rendered image; it knows nothing of capturing,
// chats or sending. GUI thread only.
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/capture/CaptureEditTypes.h"

class BoardCursorButton;
class BorderedTextView;
class MagnifyingScrollView;
class PaintableView;
class QFileDialog;
class QLabel;
class QMessageBox;
class ScreenCaptorImageView;
namespace foundation {
class LayerView;
}

// Receives the rendered picture of the OK (send) and forward buttons.
class ScreenCaptureEditViewControllerDelegate {
 public:
  virtual ~ScreenCaptureEditViewControllerDelegate() = default;
  virtual void onScreenCaptureForwardButtonWithImage(const QImage& image) = 0;
  virtual void onScreenCaptureOkButtonWithImage(const QImage& image) = 0;
};

class ScreenCaptureEditViewController : public QWidget {
  Q_OBJECT

 public:
  explicit ScreenCaptureEditViewController(QWidget* parent = nullptr);
  ~ScreenCaptureEditViewController() override;

  // Not owned; the owner outlives its uses of the editor or clears it.
  void setDelegate(ScreenCaptureEditViewControllerDelegate* delegate);
  ScreenCaptureEditViewControllerDelegate* delegate() const;

  // A new picture: no items, empty history, the line tool, a fresh canvas. Colour and width stay.
  void setupImageWithImage(const QImage& image);

  // False while the text tool is active (keys then go to the text box), true otherwise.
  bool canSpace() const;

  // Toolbar commands (also reached by the owner's keys).
  void onUndoButton();
  void onRedoButton();
  void onRectangleButton();
  void onCopyButton();
  void onDownloadButton();
  void onOkButton();
  void onForwardButton();
  void onCancelButton();

  // The other tools and the colour and width panel.
  void onAddLineButton();
  void onAddTextButton();
  void onEraceButton();
  // The swatch buttons colorButton1..8; any other sender changes nothing.
  void onColorButton(QObject* sender);
  // Shows the colour grid if hidden, hides it if shown.
  void onColorSelectButton();
  // The three width buttons; any other sender changes nothing.
  void onWidthButton(QObject* sender);
  // Hides the panel and the clear mask.
  void onClearMaskView();

  // The editing model.
  std::optional<ScreenCaptureEditMode> editMode() const { return editMode_; }
  // The colour index (0 when none was chosen) and the stroke width (small when none was chosen).
  int drawColorIndex() const { return drawColorIndex_.value_or(0); }
  void setDrawColorIndex(int index);
  qreal drawWidth() const { return drawWidth_.value_or(drawWidthSmall); }
  QColor currentColor() const;
  const QList<QColor>& colors() const { return colors_; }
  const QList<EditActionPtr>& undoActions() const { return undoActions_; }
  const QList<EditActionPtr>& redoActions() const { return redoActions_; }
  // The current canvas (null before the first picture).
  PaintableView* paintableView() const;
  ScreenCaptorImageView* imageView() const { return imageView_; }
  MagnifyingScrollView* scrollView() const { return scrollView_; }

  // The canvas's reports, and an item's click (erases it).
  void onPaintEnd();
  void onTextEditEnd();
  void onImageSubViewWithSender(QWidget* view);
  // The pointer over the picture (only the eraser changes the pointer).
  void onMouseMoved(const QPointF& point);
  void resetPaintableView();

  // The picture with every item on it at the picture's own pixel size; an open text box holding
  // text becomes an item first, an empty one is left out. Null when there is no picture.
  QImage renderImage();
  // Writes the picture in the format the file name's suffix names (PNG, with ".png" added, for
  // none or an unknown one), replacing the file in one step; formats without alpha get a white
  // ground. Answers the path written, or a null QString when writing failed.
  static QString writeImage(const QImage& image, const QString& path);

  // Controls, for tests.
  BoardCursorButton* undoButtonForTesting() const { return undoButton_; }
  BoardCursorButton* redoButtonForTesting() const { return redoButton_; }
  BoardCursorButton* addLineButtonForTesting() const { return addLineButton_; }
  BoardCursorButton* addRectangleButtonForTesting() const { return addRectangleButton_; }
  BoardCursorButton* addTextButtonForTesting() const { return addTextButton_; }
  BoardCursorButton* eraceButtonForTesting() const { return eraceButton_; }
  BoardCursorButton* widthButtonForTesting(int index) const;  // 0 small, 1 medium, 2 big
  BoardCursorButton* colorButtonForTesting(int index) const;  // 0..7
  QWidget* colorAndWidthSelectViewForTesting() const;
  QWidget* colorSelectViewForTesting() const;
  QWidget* clearMaskViewForTesting() const;
  foundation::LayerView* currentColorViewForTesting() const { return currentColorView_; }
  int colorAndWidthLeadingForTesting() const { return colorAndWidthLeading_; }
  // The save dialog while it is open, and the failure message of the last save.
  QFileDialog* saveDialogForTesting() const;
  QMessageBox* saveFailureForTesting() const;

  QSize sizeHint() const override;

  // The stroke widths.
  static constexpr qreal drawWidthSmall = 4;
  static constexpr qreal drawWidthMedium = 8;
  static constexpr qreal drawWidthBig = 12;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setupUi();
  void setupToolbarButtons();
  void setupColorAndWidthView();
  void layoutColorAndWidthView();
  void changeEditMode(ScreenCaptureEditMode mode, PaintableViewMode canvasMode, QWidget* sender);
  void showColorAndWidthView(QWidget* sender);
  void updateToolButtons();
  void updateWidthButtons();
  void updateColorButtons();
  void updateUndoRedoButtons();
  void addLineItem(const QList<QPointF>& points);
  void addRectangleItem(const QPointF& start, const QPointF& end);
  void placeItem(QWidget* item);
  // Undo (from the undo list to the redo list) or redo (the other way) of the newest action.
  void moveLastAction(QList<EditActionPtr>& from, QList<EditActionPtr>& to, bool undo);
  void takeOut(QWidget* view);
  void putOnTop(QWidget* view);
  void sendImageToDelegate(bool forward);
  void closeWindow();
  void saveToPath(const QString& path, const QImage& image);

  ScreenCaptureEditViewControllerDelegate* delegate_ = nullptr;
  MagnifyingScrollView* scrollView_ = nullptr;
  ScreenCaptorImageView* imageView_ = nullptr;
  QList<EditActionPtr> undoActions_;
  QList<EditActionPtr> redoActions_;
  QPointer<PaintableView> paintableView_;
  QWidget* toolbarContentView_ = nullptr;
  foundation::LayerView* leftContentView_ = nullptr;
  foundation::LayerView* rightContentView_ = nullptr;
  foundation::LayerView* centerLineView_ = nullptr;
  BoardCursorButton* redoButton_ = nullptr;
  BoardCursorButton* undoButton_ = nullptr;
  BoardCursorButton* addLineButton_ = nullptr;
  BoardCursorButton* addRectangleButton_ = nullptr;
  BoardCursorButton* addTextButton_ = nullptr;
  BoardCursorButton* eraceButton_ = nullptr;
  BoardCursorButton* downloadButton_ = nullptr;
  BoardCursorButton* okButton_ = nullptr;
  BoardCursorButton* copyButton_ = nullptr;
  BoardCursorButton* forwardButton_ = nullptr;
  BoardCursorButton* cancelButton_ = nullptr;
  QWidget* colorAndWidthSelectView_ = nullptr;
  foundation::LayerView* widthSelectView_ = nullptr;
  foundation::LayerView* widthCenterLineView_ = nullptr;
  BoardCursorButton* smallWidthButton_ = nullptr;
  BoardCursorButton* mediumWidthButton_ = nullptr;
  BoardCursorButton* bigWidthButton_ = nullptr;
  QLabel* colorArrowImageView_ = nullptr;
  foundation::LayerView* currentColorView_ = nullptr;
  BoardCursorButton* colorSelectButton_ = nullptr;
  foundation::LayerView* colorSelectView_ = nullptr;
  QList<BoardCursorButton*> colorButtons_;
  QWidget* clearMaskView_ = nullptr;
  // The panel's left edge in the editor, and the tool button it belongs to.
  int colorAndWidthLeading_ = 0;
  QPointer<QWidget> panelAnchor_;
  QList<QColor> colors_;
  QColor whiteBoardColor_;
  QColor selectedBoardColor_;
  std::optional<ScreenCaptureEditMode> editMode_;
  std::optional<int> drawColorIndex_;
  std::optional<qreal> drawWidth_;
  QPointer<QFileDialog> saveDialog_;
  QPointer<QMessageBox> saveFailure_;
  bool saving_ = false;
};
