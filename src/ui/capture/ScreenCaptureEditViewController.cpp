// The editor's controls: toolbar, colour and width panel, selection marks and layout.
#include "ui/capture/ScreenCaptureEditViewController.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "ui/capture/MagnifyingScrollView.h"
#include "ui/capture/PaintableView.h"
#include "ui/capture/ScreenCaptorImageView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kToolbarHeight = 52;
constexpr int kButtonSize = 32;
constexpr int kPanelWidth = 180;
constexpr int kWidthRowHeight = 36;
constexpr int kSwatchSize = 22;
constexpr int kGridPadding = 10;
constexpr int kGridSpacing = 12;
constexpr int kPanelGap = 4;
// Two rows of swatches with one gap between them and padding above and below: 44 + 12 + 20 = 76.
constexpr int kGridHeight = 2 * kSwatchSize + kGridSpacing + 2 * kGridPadding;

// The transparent catcher of clicks outside the open panel.
class ClearMaskView : public QWidget {
 public:
  ClearMaskView(QWidget* parent, std::function<void()> onClick) : QWidget(parent), onClick_(std::move(onClick)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Accepting keeps the press from travelling on to the parent, so the click that closes the
    // panel does nothing else.
    event->accept();
    onClick_();
  }

 private:
  std::function<void()> onClick_;
};

// Builds a flat square button that shows one picture normally and another under the pointer; the
// disabled state uses the normal picture in the secondary text colour.
BoardCursorButton* imageButton(QWidget* parent, const QString& name, const QString& hoverName) {
  auto* button = new BoardCursorButton(parent);
  button->initialize();
  button->setFixedSize(kButtonSize, kButtonSize);
  button->setFlat(true);
  // Clicking the button leaves keyboard focus where it was, for example in an open text box.
  button->setFocusPolicy(Qt::NoFocus);
  button->setHoverImage(StyleUtil::getImageByName(hoverName));
  button->setDisableImage(StyleUtil::getImageByName(name, palette::secondaryText()));
  button->setUnHoverImage(StyleUtil::getImageByName(name));
  return button;
}

}  // namespace

// The order matters. The colours must be loaded before setupColorAndWidthView makes one swatch for
// each, and setupUi must create the toolbar buttons before they are connected or enabled. The
// palette has to supply at least eight colours, because updateColorButtons reads swatch 7 without
// a range check.
ScreenCaptureEditViewController::ScreenCaptureEditViewController(QWidget* parent) : QWidget(parent) {
  for (const char* hex : palette::kCapturePenHexes) colors_.append(StyleUtil::colorWithHex(QString::fromLatin1(hex)));
  whiteBoardColor_ = palette::whiteBoard();
  selectedBoardColor_ = palette::captureSelected();
  setupUi();
  setupToolbarButtons();
  setupColorAndWidthView();
  updateUndoRedoButtons();
}

// A view that still has a parent is skipped, since that parent deletes it.
ScreenCaptureEditViewController::~ScreenCaptureEditViewController() {
  // Items off the picture (erased or undone) belong to nobody but the lists.
  for (const QList<EditActionPtr>* list : {&undoActions_, &redoActions_})
    for (const EditActionPtr& action : *list)
      if (action->view && !action->view->parent()) delete action->view;
}

void ScreenCaptureEditViewController::setDelegate(ScreenCaptureEditViewControllerDelegate* delegate) {
  delegate_ = delegate;
}

ScreenCaptureEditViewControllerDelegate* ScreenCaptureEditViewController::delegate() const {
  return delegate_;
}

bool ScreenCaptureEditViewController::canSpace() const {
  // An unset editMode_ compares unequal to Text, so the answer is also true before a tool has been
  // chosen.
  return editMode_ != ScreenCaptureEditMode::Text;
}

QColor ScreenCaptureEditViewController::currentColor() const {
  const int index = drawColorIndex();
  // value(0) gives an invalid QColor for an empty list, where at(0) would assert.
  return index >= 0 && index < colors_.size() ? colors_.at(index) : colors_.value(0);
}

void ScreenCaptureEditViewController::setupUi() {
  // Tells Qt not to clear the widget first. This holds only as long as paintEvent fills the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  scrollView_ = new MagnifyingScrollView(this);
  scrollView_->setBackgroundBrush(Qt::black);
  scrollView_->setAllowsMagnification(true);
  scrollView_->setMinMagnification(1);
  scrollView_->setMaxMagnification(5);
  // The stretch of 1 gives the picture area all the height that the fixed toolbar leaves.
  layout->addWidget(scrollView_, 1);

  imageView_ = new ScreenCaptorImageView();
  scrollView_->setDocumentView(imageView_);  // the view's scene owns it from here
  connect(imageView_, &ScreenCaptorImageView::onMouseMoved, this, &ScreenCaptureEditViewController::onMouseMoved);

  toolbarContentView_ = new QWidget(this);
  toolbarContentView_->setFixedHeight(kToolbarHeight);
  auto* bar = new QHBoxLayout(toolbarContentView_);
  bar->setContentsMargins(10, 6, 10, 6);
  bar->setSpacing(0);
  // The only stretch stands before the two button groups, so they sit at the right end of the
  // toolbar.
  bar->addStretch(1);

  // Takes the member pointer by reference: the call stores the new group in it and returns the row
  // that the buttons are then added to.
  auto panel = [this](foundation::LayerView*& view) {
    view = new foundation::LayerView(toolbarContentView_);
    view->setLayerCornerRadius(2);
    view->setLayerBackgroundColor(palette::windowBackground());
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    return row;
  };
  QHBoxLayout* left = panel(leftContentView_);
  bar->addWidget(leftContentView_);

  centerLineView_ = new foundation::LayerView(toolbarContentView_);
  centerLineView_->setLayerBackgroundColor(palette::mainText());
  // The height of 40 matches the groups beside it, a 32 pixel button with margins of 4 above and
  // below, and fills the toolbar's 52 less its margins of 6.
  centerLineView_->setFixedSize(9, kButtonSize + 8);
  bar->addWidget(centerLineView_);

  QHBoxLayout* right = panel(rightContentView_);
  bar->addWidget(rightContentView_);

  // The hover picture is the normal name with "_on" added, unless sameHover asks for the normal
  // one in both states, as the send button does.
  auto make = [](QWidget* parent, QHBoxLayout* row, const char* name, bool sameHover = false) {
    const QString normal = QString::fromLatin1(name);
    BoardCursorButton* button = imageButton(parent, normal, sameHover ? normal : normal + QStringLiteral("_on"));
    row->addWidget(button);
    return button;
  };
  addLineButton_ = make(leftContentView_, left, "icon_screenshot_pencil");
  addRectangleButton_ = make(leftContentView_, left, "icon_screenshot_equare");
  addTextButton_ = make(leftContentView_, left, "icon_screenshot_fontedit");
  eraceButton_ = make(leftContentView_, left, "icon_screenshot_eraser");
  undoButton_ = make(leftContentView_, left, "icon_screenshot_back");
  redoButton_ = make(leftContentView_, left, "icon_screenshot_next");
  downloadButton_ = make(rightContentView_, right, "icon_screenshot_download");
  copyButton_ = make(rightContentView_, right, "icon_screenshot_copy");
  forwardButton_ = make(rightContentView_, right, "icon_screenshot_repost");
  cancelButton_ = make(rightContentView_, right, "icon_screenshot_cancel");
  okButton_ = make(rightContentView_, right, "icon_screenshot_send", true);
  layout->addWidget(toolbarContentView_);

  // Above everything else: the mask, then the panel on it.
  clearMaskView_ = new ClearMaskView(this, [this] { onClearMaskView(); });
  // Neither the mask nor this panel is in the layout, so layoutColorAndWidthView has to place them
  // by hand.
  colorAndWidthSelectView_ = new QWidget(this);
}

// Runs after setupUi, which creates the buttons. With this as the context object, the connections
// end when the editor is destroyed.
void ScreenCaptureEditViewController::setupToolbarButtons() {
  connect(undoButton_, &QPushButton::clicked, this, [this] { onUndoButton(); });
  connect(redoButton_, &QPushButton::clicked, this, [this] { onRedoButton(); });
  connect(addLineButton_, &QPushButton::clicked, this, [this] { onAddLineButton(); });
  connect(addRectangleButton_, &QPushButton::clicked, this, [this] { onRectangleButton(); });
  connect(addTextButton_, &QPushButton::clicked, this, [this] { onAddTextButton(); });
  connect(eraceButton_, &QPushButton::clicked, this, [this] { onEraceButton(); });
  connect(downloadButton_, &QPushButton::clicked, this, [this] { onDownloadButton(); });
  connect(copyButton_, &QPushButton::clicked, this, [this] { onCopyButton(); });
  connect(forwardButton_, &QPushButton::clicked, this, [this] { onForwardButton(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { onCancelButton(); });
  connect(okButton_, &QPushButton::clicked, this, [this] { onOkButton(); });
}

// Fills the panel made by setupUi with a width row and a colour grid, each in its own bordered
// box, and leaves panel, grid and mask hidden. The boxes get no positions here;
// layoutColorAndWidthView sets them when the panel is shown.
void ScreenCaptureEditViewController::setupColorAndWidthView() {
  const QColor panelColor = palette::windowBackground();
  auto box = [&](foundation::LayerView* view) {
    view->setLayerCornerRadius(2);
    view->setLayerBackgroundColor(panelColor);
    view->setLayerBorderColor(whiteBoardColor_);
    view->setLayerBorderWidth(1);
  };
  widthSelectView_ = new foundation::LayerView(colorAndWidthSelectView_);
  colorSelectView_ = new foundation::LayerView(colorAndWidthSelectView_);
  box(widthSelectView_);
  box(colorSelectView_);

  auto* row = new QHBoxLayout(widthSelectView_);
  row->setContentsMargins(6, 2, 6, 2);
  row->setSpacing(2);
  auto widthButton = [&](const char* name) {
    const QString normal = QString::fromLatin1(name);
    BoardCursorButton* button = imageButton(widthSelectView_, normal, normal + QStringLiteral("_on"));
    row->addWidget(button);
    // The button passes itself as the sender, because onWidthButton tells the widths apart by
    // comparing pointers.
    connect(button, &QPushButton::clicked, this, [this, button] { onWidthButton(button); });
    return button;
  };
  smallWidthButton_ = widthButton("icon_screenshot_paintersmallsize");
  mediumWidthButton_ = widthButton("icon_screenshot_paintermidsize");
  bigWidthButton_ = widthButton("icon_screenshot_painterbigsize");

  row->addSpacing(4);
  widthCenterLineView_ = new foundation::LayerView(widthSelectView_);
  widthCenterLineView_->setLayerBackgroundColor(palette::separator());
  widthCenterLineView_->setFixedSize(1, 20);
  row->addWidget(widthCenterLineView_);
  row->addSpacing(6);

  // The current colour and its arrow, both under one button that opens the grid.
  colorSelectButton_ = new BoardCursorButton(widthSelectView_);
  colorSelectButton_->initialize();
  colorSelectButton_->setFlat(true);
  colorSelectButton_->setFocusPolicy(Qt::NoFocus);
  colorSelectButton_->setFixedSize(44, kButtonSize);
  auto* inner = new QHBoxLayout(colorSelectButton_);
  inner->setContentsMargins(4, 0, 0, 0);
  inner->setSpacing(4);
  currentColorView_ = new foundation::LayerView(colorSelectButton_);
  currentColorView_->setFixedSize(20, 20);
  // Pointer events pass through to the button around it, so a press on the colour sample counts as
  // a press on colorSelectButton_. The arrow label is set the same way.
  currentColorView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  colorArrowImageView_ = new QLabel(colorSelectButton_);
  colorArrowImageView_->setFixedSize(16, 16);
  colorArrowImageView_->setScaledContents(true);
  colorArrowImageView_->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_screenshot_moreoption"))));
  colorArrowImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  inner->addWidget(currentColorView_);
  inner->addWidget(colorArrowImageView_);
  inner->addStretch(1);
  row->addWidget(colorSelectButton_);
  row->addStretch(1);
  connect(colorSelectButton_, &QPushButton::clicked, this, [this] { onColorSelectButton(); });

  for (int i = 0; i < colors_.size(); ++i) {
    auto* swatch = new BoardCursorButton(colorSelectView_);
    swatch->initialize();
    swatch->setFlat(true);
    swatch->setFocusPolicy(Qt::NoFocus);
    swatch->setFixedSize(kSwatchSize, kSwatchSize);
    // The same colour for both states keeps the swatch from changing under the pointer.
    swatch->setHoverColor(colors_.at(i));
    swatch->setUnHoverColor(colors_.at(i));
    swatch->setLayerBackgroundColor(colors_.at(i));
    swatch->setLayerCornerRadius(2);
    // The first seven swatches have the selection colour as border from the start, and
    // updateColorButtons shows or hides it through the width. The eighth keeps a visible border
    // and changes its colour instead.
    if (i < 7) {
      swatch->setLayerBorderColor(selectedBoardColor_);
    } else {
      swatch->setLayerBorderColor(whiteBoardColor_);
      swatch->setLayerBorderWidth(2);
    }
    const int column = i % 4;
    const int line = i / 4;
    const int gridWidth = 4 * kSwatchSize + 3 * kGridSpacing;
    swatch->move((kPanelWidth - gridWidth) / 2 + column * (kSwatchSize + kGridSpacing),
                 kGridPadding + line * (kSwatchSize + kGridSpacing));
    connect(swatch, &QPushButton::clicked, this, [this, swatch] { onColorButton(swatch); });
    colorButtons_.append(swatch);
  }
  currentColorView_->setLayerBorderColor(whiteBoardColor_);

  // The marks can be set only now that every width button and swatch exists. With nothing chosen
  // yet they show the small width and colour 0.
  updateWidthButtons();
  updateColorButtons();
  colorSelectView_->hide();
  colorAndWidthSelectView_->hide();
  clearMaskView_->hide();
}

BoardCursorButton* ScreenCaptureEditViewController::widthButtonForTesting(int index) const {
  const BoardCursorButton* const buttons[] = {smallWidthButton_, mediumWidthButton_, bigWidthButton_};
  return index >= 0 && index < 3 ? const_cast<BoardCursorButton*>(buttons[index]) : nullptr;
}

BoardCursorButton* ScreenCaptureEditViewController::colorButtonForTesting(int index) const {
  // QList::value answers null for an index out of range, so callers can probe without a check.
  return colorButtons_.value(index);
}

QWidget* ScreenCaptureEditViewController::colorAndWidthSelectViewForTesting() const {
  return colorAndWidthSelectView_;
}
QWidget* ScreenCaptureEditViewController::colorSelectViewForTesting() const {
  return colorSelectView_;
}
QWidget* ScreenCaptureEditViewController::clearMaskViewForTesting() const {
  return clearMaskView_;
}

// ---- The panel ----------------------------------------------------------------------------

void ScreenCaptureEditViewController::showColorAndWidthView(QWidget* sender) {
  panelAnchor_ = sender;
  // The x position is taken in the editor's coordinates, since the panel is a child of the editor
  // and not of the toolbar. Without a sender the panel starts at 0 and layoutColorAndWidthView
  // measures from the toolbar instead.
  colorAndWidthLeading_ = sender ? sender->mapTo(this, QPoint(0, 0)).x() : 0;
  // The panel opens with its grid closed each time. This has to come before the layout call, which
  // takes the panel's height from the grid's state.
  colorSelectView_->hide();
  clearMaskView_->show();
  colorAndWidthSelectView_->show();
  layoutColorAndWidthView();
}

void ScreenCaptureEditViewController::onColorSelectButton() {
  // isHidden() looks at the widget's own flag, whereas isVisible() would also be false whenever a
  // parent is not on screen. The toggle therefore works even before the editor is shown.
  colorSelectView_->setVisible(colorSelectView_->isHidden());
  // The panel changes height with the grid, so it has to be placed again.
  layoutColorAndWidthView();
}

// The grid's own state is left as it is; showColorAndWidthView closes it the next time the panel
// opens.
void ScreenCaptureEditViewController::onClearMaskView() {
  colorAndWidthSelectView_->hide();
  clearMaskView_->hide();
}

void ScreenCaptureEditViewController::layoutColorAndWidthView() {
  // The mask covers the whole editor, toolbar included, so while the panel is open a click on a
  // tool button only closes the panel. It is raised first, and the panel is raised above it at the
  // end; the other way round the mask would catch the panel's clicks.
  clearMaskView_->setGeometry(rect());
  clearMaskView_->raise();
  const bool grid = !colorSelectView_->isHidden();
  // 36 for the width row alone, or 36 + 4 + 76 = 116 with the grid open.
  const int height = kWidthRowHeight + (grid ? kPanelGap + kGridHeight : 0);
  // Above the tool button when there is room, below it otherwise; always inside the editor.
  int anchorTop = toolbarContentView_->y();
  // The toolbar's edges serve as a fallback when there is no anchor button. panelAnchor_ is a
  // QPointer, so it also reads as null once the button has been deleted.
  int anchorBottom = toolbarContentView_->y() + toolbarContentView_->height();
  if (panelAnchor_) {
    const QPoint topLeft = panelAnchor_->mapTo(this, QPoint(0, 0));
    anchorTop = topLeft.y();
    anchorBottom = topLeft.y() + panelAnchor_->height();
  }
  // With the grid open and a button at y = 558, the top would be 558 - 4 - 116 = 438, so the panel
  // goes above. With a button at y = 100 it would be -20, so the panel goes below.
  const bool above = anchorTop - kPanelGap - height >= 0;
  const int y = above ? anchorTop - kPanelGap - height : anchorBottom + kPanelGap;
  // Pulls the panel left when it would pass the right edge: in an editor 400 wide, a leading edge
  // of 300 becomes 220. The outer max keeps x at 0 when the editor is narrower than the panel.
  const int x = std::max(0, std::min(colorAndWidthLeading_, width() - kPanelWidth));
  colorAndWidthSelectView_->setGeometry(x, y, kPanelWidth, height);
  // The width row stays next to the button; the grid opens away from it.
  if (above) {
    colorSelectView_->setGeometry(0, 0, kPanelWidth, kGridHeight);
    // With the grid open the row starts at 116 - 36 = 80, just below the grid and the gap. With
    // the grid closed the height is 36, so the row starts at 0.
    widthSelectView_->setGeometry(0, height - kWidthRowHeight, kPanelWidth, kWidthRowHeight);
  } else {
    widthSelectView_->setGeometry(0, 0, kPanelWidth, kWidthRowHeight);
    colorSelectView_->setGeometry(0, kWidthRowHeight + kPanelGap, kPanelWidth, kGridHeight);
  }
  colorAndWidthSelectView_->raise();
}

void ScreenCaptureEditViewController::onColorButton(QObject* sender) {
  // The cast gives null for any other kind of object, and null is not in the list, so such a
  // sender ends up as -1.
  const int index = colorButtons_.indexOf(qobject_cast<BoardCursorButton*>(sender));
  if (index < 0) return;
  setDrawColorIndex(index);
}

void ScreenCaptureEditViewController::setDrawColorIndex(int index) {
  // An index out of range leaves the current colour as it was.
  if (index < 0 || index >= colors_.size()) return;
  drawColorIndex_ = index;
  updateColorButtons();
  // The new colour reaches the current canvas at once. Items already placed are not touched here.
  if (paintableView_) paintableView_->setLineColor(currentColor());
}

void ScreenCaptureEditViewController::onWidthButton(QObject* sender) {
  qreal width = 0;
  // The null test keeps a null sender from matching a button pointer that is itself null.
  if (sender && sender == smallWidthButton_)
    width = drawWidthSmall;
  else if (sender && sender == mediumWidthButton_)
    width = drawWidthMedium;
  else if (sender && sender == bigWidthButton_)
    width = drawWidthBig;
  else
    return;
  // Reached only with one of the three known widths. It is stored before the marks are refreshed,
  // because updateWidthButtons reads it back through drawWidth().
  drawWidth_ = width;
  updateWidthButtons();
  if (paintableView_) paintableView_->setLineWidth(width);
}

// ---- Selection marks ----------------------------------------------------------------------

void ScreenCaptureEditViewController::updateToolButtons() {
  // All four marks are cleared before one is set, so at most one tool shows as selected.
  for (BoardCursorButton* button : {addLineButton_, addRectangleButton_, addTextButton_, eraceButton_})
    button->setSelected(false);
  // With no mode chosen yet, no button is marked; the None case below has the same result.
  if (!editMode_) return;
  switch (*editMode_) {
    case ScreenCaptureEditMode::Line:
      addLineButton_->setSelected(true);
      break;
    case ScreenCaptureEditMode::RectAngle:
      addRectangleButton_->setSelected(true);
      break;
    case ScreenCaptureEditMode::Text:
      addTextButton_->setSelected(true);
      break;
    case ScreenCaptureEditMode::Erace:
      eraceButton_->setSelected(true);
      break;
    case ScreenCaptureEditMode::None:
      break;
  }
}

void ScreenCaptureEditViewController::updateWidthButtons() {
  smallWidthButton_->setSelected(false);
  mediumWidthButton_->setSelected(false);
  bigWidthButton_->setSelected(false);
  const qreal width = drawWidth();
  // Exact comparison of reals works here because onWidthButton stores these same constants, and 4,
  // 8 and 12 have exact floating-point values. drawWidth() falls back to the small width, so that
  // button is marked before any choice.
  if (width == drawWidthSmall)
    smallWidthButton_->setSelected(true);
  else if (width == drawWidthMedium)
    mediumWidthButton_->setSelected(true);
  else if (width == drawWidthBig)
    bigWidthButton_->setSelected(true);
}

void ScreenCaptureEditViewController::updateColorButtons() {
  // Hides the frames of the first seven swatches, so only the chosen one gets its frame back
  // below. Reading with at() requires all eight swatches to exist.
  for (int i = 0; i < 7; ++i) colorButtons_.at(i)->setLayerBorderWidth(0);
  currentColorView_->setLayerBorderWidth(0);
  // The eighth swatch keeps its frame even when it is not selected, and goes back to the plain
  // colour here before the selection is applied.
  colorButtons_.at(7)->setLayerBorderWidth(2);
  colorButtons_.at(7)->setLayerBorderColor(whiteBoardColor_);
  const int index = drawColorIndex();
  if (index >= 0 && index < 7) {
    colorButtons_.at(index)->setLayerBorderWidth(2);
  } else if (index == 7) {
    colorButtons_.at(7)->setLayerBorderColor(selectedBoardColor_);
    colorButtons_.at(7)->setLayerBorderWidth(2);
    // A white swatch on the white panel needs a frame to be seen.
    currentColorView_->setLayerBorderWidth(2);
  }
  // Taken from currentColor(), the same source setDrawColorIndex gives the canvas, so the sample
  // matches what is drawn.
  currentColorView_->setLayerBackgroundColor(currentColor());
}

// Nothing here watches the two lists, so code that changes either one has to call this afterwards.
void ScreenCaptureEditViewController::updateUndoRedoButtons() {
  undoButton_->setEnabled(!undoActions_.isEmpty());
  redoButton_->setEnabled(!redoActions_.isEmpty());
}

// ---- Layout -------------------------------------------------------------------------------

QSize ScreenCaptureEditViewController::sizeHint() const {
  const QSize toolbar = toolbarContentView_->sizeHint();
  QSize wanted(kPanelWidth, kToolbarHeight);
  const QImage image = imageView_->image();
  if (!image.isNull()) {
    // The picture's size in logical pixels: an image of 1600 x 1200 with a device pixel ratio of 2
    // counts as 800 x 600, which makes the wanted size 800 x 652 with the toolbar.
    const QSize picture = image.deviceIndependentSize().toSize();
    wanted = QSize(picture.width(), picture.height() + kToolbarHeight);
  }
  wanted.setWidth(std::max(wanted.width(), toolbar.width()));
  // Keeps room for the toolbar and the panel with its grid open, even for a tiny picture: 52 + 76
  // + 36 + 8 = 172.
  wanted.setHeight(std::max(wanted.height(), kToolbarHeight + kGridHeight + kWidthRowHeight + 2 * kPanelGap));
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // The limit of nine tenths of the free screen area comes last, so it wins over the minimum
    // sizes above. An area of 1920 x 1080 allows at most 1728 x 972.
    const QSize room = screen->availableGeometry().size() * 0.9;
    wanted = wanted.boundedTo(room);
  }
  return wanted;
}

void ScreenCaptureEditViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An open panel and its mask have to follow the new size. A closed panel needs nothing, as
  // showColorAndWidthView lays it out when it opens.
  if (!colorAndWidthSelectView_->isHidden()) layoutColorAndWidthView();
}

void ScreenCaptureEditViewController::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}
