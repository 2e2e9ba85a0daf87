// BoardTagViewController: the create and edit sheet with its colour grid, and deleting a label.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "core/foundation/TextKeys.h"
#include "core/kanban/BoardTagSettingModelOrder.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/kanban/BoardTagViewController.h"
#include "ui/kanban/ColorCollectionViewItem.h"

namespace {

const QString& kCancelKey = foundation::textkey::kCancel;
const QString& kSaveKey = foundation::textkey::kSave;
const QString kCreateKey = QStringLiteral("btn_create");
const QString kConfirmDeleteKey =
    QStringLiteral("Delete this label? It will be removed from every card that carries it.");
const QString kSheetColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
const QString kLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);
const QString kNameColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kCountColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
constexpr qint64 kBorderedStyle = 1;
constexpr qint64 kGradientStyle = 2;
constexpr int kSwatchSize = 40;
constexpr int kSwatchSpacing = 12;
constexpr int kSwatchColumns = 6;
constexpr int kSheetMargin = 20;
constexpr int kBubbleHeight = 44;

}  // namespace

// The name box's edit delegate: every user edit is asked for here.
class BoardTagViewController::NameLimit : public QObject, public IMTextViewEditDelegate {
 public:
  // The window is passed as QObject parent too, so this object is deleted along with it and the
  // plain owner_ pointer stays valid for as long as Qt needs it.
  explicit NameLimit(BoardTagViewController* owner) : QObject(owner), owner_(owner) {}
  bool textViewShouldChangeText(IMTextView*, int position, int length, const QString& replacement) override {
    return owner_->nameShouldChange(position, length, replacement);
  }
  QObject* imTextViewEditDelegateObject() override { return this; }

 private:
  BoardTagViewController* owner_;
};

// Builds the whole sheet once and leaves it hidden behind the mask. It has to run before the first
// resizeEvent, because layoutEditor uses the mask and the sheet without a null check.
void BoardTagViewController::setupEditor() {
  editTagMaskView_ = new QWidget(this);
  widgetcolors::fillWindow(editTagMaskView_, palette::black(0.1));
  editTagMaskView_->hide();

  auto* sheet = new foundation::LayerView(editTagMaskView_);
  editTagBgView_ = sheet;
  sheet->setLayerBackgroundColor(StyleUtil::colorWithHex(kSheetColor));
  sheet->setLayerCornerRadius(8);

  auto* bubble = new foundation::LayerView(sheet);
  editTagBubbleView_ = bubble;
  bubble->setFixedHeight(kBubbleHeight);
  // Half the height gives fully round ends: 44 becomes a radius of 22. The layout margins below
  // leave 44 - 11 - 8 = 25 pixels for the line of text.
  bubble->setLayerCornerRadius(kBubbleHeight / 2.0);
  auto* textView = new IMTextView(bubble);
  editTagTextView_ = textView;
  textView->setFont(DefaultStyle::systemFont(15));
  textView->setFrameShape(QFrame::NoFrame);
  textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The box paints no background itself, so the bubble behind it shows the chosen label colour
  // under the name.
  textView->setStyleSheet(QStringLiteral("background: transparent;"));
  QPalette namePalette = textView->palette();
  namePalette.setColor(QPalette::Text, StyleUtil::colorWithHex(kNameColor));
  namePalette.setColor(QPalette::Base, Qt::transparent);
  textView->setPalette(namePalette);
  textView->document()->setDocumentMargin(0);
  nameLimit_ = new NameLimit(this);
  textView->setEditDelegate(nameLimit_);
  // updateNameCount writes to nameCountLabel_, which is created further down, so nothing may
  // change the text between this connection and that point.
  connect(textView, &QPlainTextEdit::textChanged, this, [this] { updateNameCount(); });
  auto* bubbleLayout = new QHBoxLayout(bubble);
  bubbleLayout->setContentsMargins(18, 11, 18, 8);
  bubbleLayout->addWidget(textView);

  nameCountLabel_ = new QLabel(sheet);
  nameCountLabel_->setFont(DefaultStyle::systemFont(10));
  QPalette countPalette = nameCountLabel_->palette();
  countPalette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kCountColor));
  nameCountLabel_->setPalette(countPalette);
  nameCountLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(kSwatchSpacing);
  grid->setVerticalSpacing(kSwatchSpacing);
  const QList<QColor> colors = DefaultStyle::getKanbanCardColorArray();
  // Two numberings meet here. The position is where a swatch sits in the grid, the colour number
  // is what gets stored with a label. Position 7 lands in row 1, column 1, and colour numbers
  // start at 1, so colour 19 reads entry 18 of the palette. colorItems_ is filled in position
  // order, and reloadColorGrid depends on that.
  for (int position = 0; position < static_cast<int>(BoardTagUtility::kColorOrder.size()); ++position) {
    auto* item = new ColorCollectionViewItem(sheet);
    item->setFixedSize(kSwatchSize, kSwatchSize);
    item->setCursor(Qt::PointingHandCursor);
    const int color = DefaultStyle::getKanbanCardColorIndex(position);
    if (color >= 1 && color <= colors.size()) item->setColor(colors.at(color - 1));
    // The swatches' events pass through this window's eventFilter before the swatches see them.
    item->installEventFilter(this);
    grid->addWidget(item, position / kSwatchColumns, position % kSwatchColumns);
    colorItems_ << item;
  }

  auto* editLine = new QWidget(sheet);
  editLine->setFixedHeight(1);
  widgetcolors::fillWindow(editLine, StyleUtil::colorWithHex(kLineColor));

  cancelEditTagButton_ = new BVStyleButton(sheet);
  cancelEditTagButton_->setupStyle(kBorderedStyle, foundation::localized(kCancelKey));
  cancelEditTagButton_->setFixedHeight(36);
  connect(cancelEditTagButton_, &QPushButton::clicked, this, [this] { closeEditor(); });
  saveEditTagButton_ = new BVStyleButton(sheet);
  saveEditTagButton_->setupStyle(kGradientStyle, foundation::localized(kSaveKey));
  saveEditTagButton_->setFixedHeight(36);
  connect(saveEditTagButton_, &QPushButton::clicked, this, [this] { onSaveEditTag(); });

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(12);
  buttons->addWidget(cancelEditTagButton_, 1);
  buttons->addWidget(saveEditTagButton_, 1);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(kSheetMargin, kSheetMargin, kSheetMargin, 16);
  layout->setSpacing(8);
  layout->addWidget(bubble);
  layout->addWidget(nameCountLabel_);
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addWidget(editLine);
  layout->addSpacing(4);
  layout->addLayout(buttons);
  // These two calls come last because they touch the bubble, the swatches and the count label,
  // which all have to exist by now.
  setEditTagColor(DefaultStyle::getKanbanCardColorIndex(0));
  updateNameCount();
}

void BoardTagViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  layoutEditor();
}

// Places the mask and the sheet by hand, since no layout of the window holds them. The wanted
// width is 6 * 40 + 5 * 12 = 300 for the grid plus 2 * 20 margin, so 340. A window 400 wide shows
// it in full at x = 30; one 300 wide narrows it to 276, with 12 free on either side. The top edge
// never goes above 12, so in a low window the sheet runs off the bottom rather than the top.
void BoardTagViewController::layoutEditor() {
  editTagMaskView_->setGeometry(rect());
  const QSize sheet = editTagBgView_->sizeHint().expandedTo(editTagBgView_->minimumSizeHint());
  const int gridWidth = kSwatchColumns * kSwatchSize + (kSwatchColumns - 1) * kSwatchSpacing;
  const int width = std::min(gridWidth + 2 * kSheetMargin, std::max(0, this->width() - 24));
  editTagBgView_->setGeometry((this->width() - width) / 2, std::max(12, (height() - sheet.height()) / 2), width,
                              sheet.height());
}

// isHidden looks at the mask's own flag. isVisible would also turn false whenever the window
// itself is not on screen, although the editor is still open in it.
bool BoardTagViewController::editorOpen() const {
  return !editTagMaskView_->isHidden();
}

// The null editBoardTag_ is what later makes onSaveEditTag create a label instead of changing one,
// so it is cleared before anything is filled in.
void BoardTagViewController::openCreateEditor() {
  editBoardTag_.reset();
  editTagTextView_->setPlainText(searchTextField_->text());
  setEditTagColor(DefaultStyle::getKanbanCardColorIndex(0));
  saveEditTagButton_->setupStyle(kGradientStyle, foundation::localized(kCreateKey));
  showEditor();
}

// A label without a colour starts with the colour of the first swatch. Nothing is written to the
// label here; the new name and colour stay in the editor until saving.
void BoardTagViewController::openEditEditor(const BoardTagPtr& tag) {
  if (!tag) return;
  editBoardTag_ = tag;
  editTagTextView_->setPlainText(tag->title);
  setEditTagColor(tag->color().value_or(DefaultStyle::getKanbanCardColorIndex(0)));
  saveEditTagButton_->setupStyle(kGradientStyle, foundation::localized(kSaveKey));
  showEditor();
}

void BoardTagViewController::showEditor() {
  updateNameCount();
  layoutEditor();
  editTagMaskView_->show();
  editTagMaskView_->raise();
  editTagTextView_->setFocus();
  // setPlainText leaves the cursor at the start, so it is moved to let typing continue after the
  // existing name.
  editTagTextView_->moveCursor(QTextCursor::End);
}

// Cancel and a successful save both end here. The name and colour stay in the hidden controls,
// which does no harm because both open methods overwrite them.
void BoardTagViewController::closeEditor() {
  editTagMaskView_->hide();
  editBoardTag_.reset();
}

// A number outside the palette is still stored, but the bubble then keeps its previous colour. The
// static_cast holds because setupEditor creates editTagBubbleView_ as a LayerView.
void BoardTagViewController::setEditTagColor(int color) {
  editTagColor_ = color;
  const QList<QColor> colors = DefaultStyle::getKanbanCardColorArray();
  auto* bubble = static_cast<foundation::LayerView*>(editTagBubbleView_);
  if (color >= 1 && color <= colors.size()) bubble->setLayerBackgroundColor(colors.at(color - 1));
  reloadColorGrid();
}

// Swatches are compared by colour number, not by position, so the mark stays right if the display
// order changes.
void BoardTagViewController::reloadColorGrid() {
  for (int position = 0; position < colorItems_.size(); ++position)
    colorItems_.at(position)->setIsCurrentCover(DefaultStyle::getKanbanCardColorIndex(position) == editTagColor_);
}

// The length is the number of characters being replaced, and they free room for the new ones. With
// a name of 58, a selection of 3 and a paste of 10, kept is 55 and the total would be 65, so the
// first 5 are inserted here. Returning false then stops the box from making the full edit as well.
bool BoardTagViewController::nameShouldChange(int position, int length, const QString& replacement) {
  // A pure deletion only shortens the text, so it passes even when the name is already over the
  // limit.
  if (replacement.isEmpty()) return true;
  const int kept = static_cast<int>(editTagTextView_->toPlainText().size()) - length;
  if (kept + replacement.size() <= kNameLimit) return true;
  // Past the limit: as much of the insertion as fits, whole characters only.
  const QString fitting = foundation::cutAtCharacterBoundary(replacement, std::max(0, kNameLimit - kept));
  // With no room left the edit is refused outright, and the selected text stays as it is.
  if (fitting.isEmpty()) return false;
  QTextCursor cursor(editTagTextView_->document());
  cursor.setPosition(position);
  // Selecting the replaced range makes insertText remove it and insert the new text as one step.
  cursor.setPosition(position + length, QTextCursor::KeepAnchor);
  cursor.insertText(fitting);
  editTagTextView_->setTextCursor(cursor);
  return false;
}

// size() counts UTF-16 units, the same measure nameShouldChange uses, so an emoji outside the
// basic plane counts as 2 in both.
void BoardTagViewController::updateNameCount() {
  nameCountLabel_->setText(QStringLiteral("%1/%2").arg(editTagTextView_->toPlainText().size()).arg(kNameLimit));
}

// An empty name or a missing model makes this do nothing, and the sheet stays open. It also stays
// open when the service reports failure, so the entry is kept for another try. The answer may come
// after the window is gone, hence the QPointer in the callback.
void BoardTagViewController::onSaveEditTag() {
  const QString name = editTagTextView_->toPlainText();
  if (name.isEmpty() || !model_) return;
  QPointer<BoardTagViewController> self(this);
  auto done = [self](bool success) {
    if (self && success) self->closeEditor();
  };
  if (editBoardTag_)
    model_->editTag(editBoardTag_, name, editTagColor_, done);
  else
    model_->createTag(name, editTagColor_, done);
}

// Only index 0 of the confirmation deletes; other answers leave the label alone. The callback
// holds its own reference to the label, so a reload of the list meanwhile cannot take it away, and
// it checks the window and the model again when the answer arrives.
void BoardTagViewController::confirmDeleteTag(const BoardTagPtr& tag) {
  if (!tag || !model_) return;
  QPointer<BoardTagViewController> self(this);
  showConfirm(foundation::localized(kConfirmDeleteKey), true, [self, tag](PopupAlertViewController*, qint32 index) {
    if (self && index == 0 && self->model_) self->model_->deleteTag(tag, [](bool) {});
  });
}
