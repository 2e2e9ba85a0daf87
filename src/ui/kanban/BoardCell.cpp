/*
 * Shows one board as a column: a header with title and count, a scrolling table of cards, a footer
 * with the add button and, on demand, a quick-create area below. Header and footer are widgets
 * laid over the table's first and last rows, which only reserve their space. setupWithBoard stores
 * the board and drops the old card cells, then the header is laid out, the heights are worked out
 * and the table reloads. The table asks back through callbacks for row count, height and cell, and
 * user actions go out through the column's own optional callbacks. Card cells are kept by
 * position, so a change of order has to clear them.
 */
#include "ui/kanban/BoardCell.h"

#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCellPaint.h"
#include "ui/kanban/BoardCellParts.h"
#include "ui/kanban/BoardCellTable.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCellTexts.h"
#include "ui/kanban/CardCell.h"

namespace {
// The palette macros hold the hex digits without a leading '#': colorWithHex takes them as they
// are, while the style sheets below add the '#' themselves.
const QString kPanel = QStringLiteral(DNMR_HEX_SOFT_FILL);
const QString kInk = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kGrey = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
constexpr int kSide = 16;
constexpr int kHeaderTop = 10;
constexpr int kCountRow = 18;
constexpr int kPanelRadius = 12;

}  // namespace

// alive_ is a token held strongly here and weakly by the card cells' callbacks, which test it
// before they touch the column.
BoardCell::BoardCell(QWidget* parent) : QWidget(parent), alive_(std::make_shared<int>(0)) {
  setAttribute(Qt::WA_TranslucentBackground);
  tableView_ = new BoardCellTable(this);
  // Two rows more than cards: with 3 cards, row 0 is the header's space, rows 1 to 3 are the cards
  // and row 4 is the footer's space. A card's index is therefore its row minus 1 throughout.
  tableView_->rowCount = [this] { return int(getCards().size()) + 2; };
  tableView_->rowHeight = [this](int row) { return heightOfRow(row); };
  tableView_->cellForRow = [this](int row) { return cellForRow(row); };
  tableView_->rowClicked = [this](int row) { rowClicked(row); };
  tableView_->rowRightClicked = [this](int row, QMouseEvent* event) {
    // The header and footer rows have no cell, so a right click there does nothing.
    if (CardCell* cell = cellForRow(row)) cell->rightMouseDown(event);
  };
  tableView_->dragRow = [this](int row) { return startCardDrag(row); };
  tableView_->dropAtRow = [this](int row) {
    if (dropCard && board_) dropCard(board_, dropIndexForRow(row));
  };
  tableView_->dropDataAtRow = [this](int row, const QMimeData* mime) {
    if (!board_) return;
    // The handler that takes the mime data wins; the plain one is called only when the first is
    // not set, so one drop is never reported twice.
    if (dropCardData)
      dropCardData(board_, dropIndexForRow(row), mime);
    else if (dropCard)
      dropCard(board_, dropIndexForRow(row));
  };
  tableView_->dragData = [this](int row) -> QMimeData* {
    const QList<CardDataPtr> cards = getCards();
    if (!cardDragData || row < 1 || row > cards.size()) return nullptr;
    return cardDragData(cards[row - 1]);
  };
  // With no filter set, the table's drops are all accepted here.
  tableView_->acceptsDrop = [this](const QMimeData* mime) { return !acceptsCardDrop || acceptsCardDrop(mime); };
  // A host can run the drag itself by setting runDrag; otherwise exec() blocks in its own event
  // loop until the drag ends.
  tableView_->runDrag = [this](QDrag* drag) {
    if (runDrag)
      runDrag(drag);
    else
      drag->exec(Qt::MoveAction);
  };
  tableView_->scrolled = [this](int top, int bottom, int contentHeight) { tableScrolled(top, bottom, contentHeight); };
  // The column takes drops itself as well, for the areas that the table's rows do not cover.
  setAcceptDrops(true);
  buildHeader();
  buildFooter();
  // Has to follow buildHeader and buildFooter: it rounds the footer's corners and then sets the
  // geometry of table and footer, so these must exist.
  setQuickCreateCardShow(false);
  resize(int(boardWidth_), 600);
}

BoardCell::~BoardCell() = default;

void BoardCell::buildHeader() {
  boardHeader_ = new BoardCellHeader(this);
  // Lets eventFilter see presses on the header, which start the move of the whole list.
  boardHeader_->installEventFilter(this);
  boardHeader_->setCountIcon(StyleUtil::getPixmapByName(kanbancolumn::kCardIcon, 16, StyleUtil::colorWithHex(kGrey)));
  btnEdit_ = new BoardCellIconButton(boardHeader_);
  connect(btnEdit_, &QAbstractButton::clicked, this, [this] { btnEditPressed(); });
}

// The title is normally painted by the header; this editor is made only when boardNameTextView()
// is first asked for. It starts hidden and read-only, so creating it does not begin a rename.
void BoardCell::buildTitleEditor() {
  boardNameTextView_ = new BoardCellTextView(boardHeader_);
  boardNameTextView_->hide();
  boardNameTextView_->setFont(pixelFont(17));
  boardNameTextView_->setTextColor(StyleUtil::colorWithHex(kInk));
  boardNameTextView_->setReadOnly(true);
  boardNameTextView_->setTextInteractionFlags(Qt::NoTextInteraction);
  {
    const QSignalBlocker blocker(boardNameTextView_);
    boardNameTextView_->setPlainText(boardHeader_->title());
  }
  connect(boardNameTextView_, &QTextEdit::textChanged, this, [this] { titleChanged(); });
  boardNameTextView_->returnPressed = [this] {
    // While the name is read-only the key is reported as not handled; only during a rename do
    // Return and Escape act on it.
    if (boardNameTextView_->isReadOnly()) return false;
    boardNameEnterDidPressed();
    return true;
  };
  boardNameTextView_->escapePressed = [this] {
    if (boardNameTextView_->isReadOnly()) return false;
    cancelEditBoardName();
    return true;
  };
  // The editor was not there at the last layout, so it gets its place over the painted title now.
  layoutParts();
}

BoardCellTextView* BoardCell::boardNameTextView() {
  if (!boardNameTextView_) buildTitleEditor();
  return boardNameTextView_;
}

bool BoardCell::editingBoardName() const {
  // Read-only is the single mark of the rename state; applyHeader ends a rename by setting it
  // again.
  return boardNameTextView_ && !boardNameTextView_->isReadOnly();
}

QWidget* BoardCell::boardHeader() const {
  return boardHeader_;
}

QString BoardCell::cardCountText() const {
  return boardHeader_->count();
}

QString BoardCell::shownTitle() const {
  return boardHeader_->title();
}

QRect BoardCell::addCardButtonRect() const {
  return boardFooter_->buttonRect();
}

void BoardCell::setCreationShown(bool shown) {
  boardFooter_->setButtonShown(shown);
}

void BoardCell::buildFooter() {
  boardFooter_ = new BoardCellFooter(this);
  boardFooter_->addCardClicked = [this] { btnAddCardPressed(); };
}

// Builds the creation area on first use, so a column that never shows it carries none of its
// widgets. Call it only while quickCreateCardContentView_ is null, as the callers check; a second
// call would make a second set.
void BoardCell::buildQuickCreate() {
  quickCreateCardContentView_ = new QWidget(this);
  quickCreateCardContentView_->hide();
  quickCreateCardTextFieldBGView_ = new QWidget(quickCreateCardContentView_);
  quickCreateCardTextFieldBGView_->setObjectName(QStringLiteral("quickCreateBG"));
  quickCreateCardTextFieldBGView_->setStyleSheet(
      QStringLiteral("#quickCreateBG { background: #" DNMR_HEX_WHITE
                     "; border-radius: 8px; border-bottom: 1px solid #" DNMR_HEX_INK_SHADOW "; }"));
  quickCreateCardTextView_ = new BoardCellTextView(quickCreateCardTextFieldBGView_);
  quickCreateCardTextView_->setFont(pixelFont(17));
  quickCreateCardTextView_->setTextColor(StyleUtil::colorWithHex(kInk));
  // One line that scrolls sideways: the area is one row tall.
  quickCreateCardTextView_->setLineWrapMode(QTextEdit::NoWrap);
  quickCreateCardTextView_->setPlaceholderText(foundation::localized(kanbancolumn::kCardName));
  quickCreateCardTextView_->shouldInsert = [this](const QString& text) { return quickCreateShouldInsert(text); };
  quickCreateCardTextView_->returnPressed = [this] {
    onSaveButton();
    return true;
  };
  quickCreateCardTextView_->escapePressed = [this] {
    // Escape empties the field but leaves the area open.
    quickCreateCardTextView_->clear();
    return true;
  };
  connect(quickCreateCardTextView_, &QTextEdit::textChanged, this, [this] {
    if (delegate) delegate->boardCellQuickTextFieldTextUpdate(this, quickCreateCardTextView_->toPlainText());
  });
  textFieldBottomLine_ = new QWidget(quickCreateCardTextFieldBGView_);
  textFieldBottomLine_->setStyleSheet(QStringLiteral("background: #" DNMR_HEX_ACCENT ";"));
  auto iconButton = [this](const QString& icon) {
    auto* button = new QToolButton(quickCreateCardTextFieldBGView_);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(StyleUtil::getPixmapByName(icon, 16, StyleUtil::colorWithHex(kGrey))));
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
  };
  expandButton_ = iconButton(kanbancolumn::kExpandIcon);
  cancelButton_ = iconButton(kanbancolumn::kCloseIcon);
  connect(expandButton_, &QToolButton::clicked, this, [this] { onExpandButton(); });
  connect(cancelButton_, &QToolButton::clicked, this, [this] { onCancelButton(); });
  saveButton_ = new BVStyleButton(quickCreateCardContentView_);
  saveButton_->setupStyle(2, foundation::localized(kanbancolumn::kCreateCard));
  connect(saveButton_, &QAbstractButton::clicked, this, [this] { onSaveButton(); });
  // Replaces the font set above with the one for the current style, which setupWithBoard may have
  // chosen before this view existed.
  quickCreateCardTextView_->setFont(pixelFont(smallStyle_ ? 13 : 17));
  {
    // The host already knows the text it handed over.
    const QSignalBlocker blocker(quickCreateCardTextView_);
    quickCreateCardTextView_->setPlainText(quickText_);
  }
  // Needs every child made above, since it measures the save button's text and places all of them.
  layoutQuickCreate();
}

QWidget* BoardCell::quickCreateCardContentView() {
  if (!quickCreateCardContentView_) buildQuickCreate();
  return quickCreateCardContentView_;
}

BoardCellTextView* BoardCell::quickCreateCardTextView() {
  if (!quickCreateCardContentView_) buildQuickCreate();
  return quickCreateCardTextView_;
}

QString BoardCell::quickCreateText() const {
  // Before the area is built, the text last handed over stands in for the field's content.
  return quickCreateCardTextView_ ? quickCreateCardTextView_->toPlainText() : quickText_;
}

void BoardCell::setupWithBoard(const BoardDataPtr& board, int userType, double boardWidth, double, bool smallType) {
  board_ = board;
  userType_ = userType;
  boardWidth_ = boardWidth;
  smallStyle_ = smallType;
  // Must come before applyHeader: its layout measures cards through cellForRow, which would
  // otherwise hand back cells set up for the old width or style.
  cells_.clear();
  const int side = smallType ? 17 : 28;
  if (quickCreateCardTextView_) quickCreateCardTextView_->setFont(pixelFont(smallType ? 13 : 17));
  // The icon is rendered again only when its size changes, not each time a board is set.
  if (side != moreIconSide_) {
    moreIconSide_ = side;
    btnEdit_->setPixmap(StyleUtil::getPixmapByName(kanbancolumn::kMoreIcon, side, StyleUtil::colorWithHex(kInk)));
  }
  applyHeader();
  tableView_->reloadData();
}

void BoardCell::setQuickCreateCardShow(bool show) {
  quickShown_ = show;
  // Hiding does not build the area; only the first show does.
  if (show && !quickCreateCardContentView_) buildQuickCreate();
  if (quickCreateCardContentView_) quickCreateCardContentView_->setVisible(show);
  // The footer closes the panel's rounded bottom unless the creation area lies under it.
  boardFooter_->setBottomRadius(show ? 0 : 12);
  updateTableViewHeight();
}

void BoardCell::setQUickCreateText(const QString& text) {
  // Kept even when the field is not built yet, so that buildQuickCreate can fill it in later. With
  // the field present, setPlainText emits textChanged and the delegate hears of the new text.
  quickText_ = text.isNull() ? QString() : text;
  if (quickCreateCardTextView_) quickCreateCardTextView_->setPlainText(quickText_);
}

// The argument is not read: the title comes from board_, which must already hold the new name.
void BoardCell::updateBoardTitle(const QString&) {
  updateHeader();
}

// A board that has not finished its first load counts as empty, whatever its list holds. The
// returned QList shares its data with the board's until one of them is changed.
QList<CardDataPtr> BoardCell::getCards() const {
  if (!board_ || !board_->firstLoaded) return {};
  return board_->cards;
}

int BoardCell::headerHeight() const {
  // 62 with a one-line title, as the column's height rule counts it.
  return kHeaderTop + titleHeight_ + 2 + kCountRow + 8;
}

int BoardCell::heightOfRow(int row) {
  if (row == 0) return headerHeight();
  // The row after the last card is the footer's space. Without a loaded board, every row but the
  // header gets this height too.
  if (!board_ || !board_->firstLoaded || row > board_->cards.size()) return kBlankFooterRowHeight;
  return cardHeight(*board_->cards[row - 1]);
}

int BoardCell::cardHeight(CardData& card) const {
  // Measured once per card and style; the table's rows and the column's height read the same.
  std::optional<double>& cached = smallStyle_ ? card.smallHeight : card.normalHeight;
  if (!cached) cached = CardCell::calculateCellHeightWithCard(card, boardWidth_, smallStyle_);
  // Rounded up so that a fractional height never cuts off the last pixel row: 83.2 gives 84.
  return int(std::ceil(*cached));
}

// Works like cardHeight but makes the cell first when no height is cached. If no cell can be had,
// cardHeight measures the card in the usual way.
int BoardCell::shownCardHeight(int row, CardData& card) {
  // A card the column shows from the top gets its cell now: the cell's title layout gives the
  // height, and the first paint draws that layout rather than laying the title out again.
  std::optional<double>& cached = smallStyle_ ? card.smallHeight : card.normalHeight;
  if (!cached) {
    // Read before the cell's setup, which may count the checklist into the card.
    const CardCell::HeightParts parts = CardCell::heightParts(card, boardWidth_, smallStyle_);
    if (CardCell* cell = cellForRow(row)) cached = CardCell::rowHeight(parts, cell->titleHeight(), smallStyle_);
  }
  return cardHeight(card);
}

CardCell* BoardCell::cellForRow(int row) {
  const QList<CardDataPtr> cards = getCards();
  if (row < 1 || row > cards.size()) return nullptr;
  // The list is brought to the card count before indexing; new places start as null and are filled
  // when first asked for.
  if (cells_.size() != size_t(cards.size())) cells_.resize(cards.size());
  std::unique_ptr<CardCell>& cell = cells_[row - 1];
  const CardDataPtr& card = cards[row - 1];
  // Compared by pointer: a card changed in place still matches and keeps its cell, which is why
  // reloadCardCell resets the cell explicitly.
  if (cell && cell->card() == card) return cell.get();
  if (!cell) cell = std::make_unique<CardCell>();
  // The board's id and title are written into the card before setupWithCard, so the cell sees them
  // during its setup.
  card->boardId = board_->boardId;
  card->boardTitle = board_->title;
  cell->setupWithCard(card, boardWidth_, smallStyle_);
  const std::weak_ptr<int> alive = alive_;
  cell->didScrollHorizontally = [this, alive](QWheelEvent* event) {
    if (!alive.expired() && scrollBoardHorizontally) scrollBoardHorizontally(event);
  };
  // The card pointer is captured by copy, so the menu opens for this card even if the list has
  // been reordered since. When the cell is reused for another card, this callback is replaced
  // along with the others.
  cell->didRightClick = [this, alive, card](QMouseEvent*) {
    if (!alive.expired()) showMenu(card);
  };
  cell->needsDisplay = [this, alive] {
    if (!alive.expired()) tableView_->viewport()->update();
  };
  return cell.get();
}

void BoardCell::rowClicked(int row) {
  const QList<CardDataPtr> cards = getCards();
  if (row >= 1 && row <= cards.size() && selectCard) selectCard(cards[row - 1]);
}

void BoardCell::tableScrolled(int top, int bottom, int contentHeight) {
  // Asked on every move that finds the bottom; the host drops it while a page is loading or the
  // list is complete.
  if (board_ && top > 0 && bottom >= contentHeight && scrollToBottom) scrollToBottom(board_);
}

bool BoardCell::startCardDrag(int row) {
  const QList<CardDataPtr> cards = getCards();
  if (row < 1 || row > cards.size()) return false;
  if (dragCard) dragCard(cards[row - 1], row);
  // True for any card row, even when no dragCard handler is set; false for the header and footer
  // rows.
  return true;
}

bool BoardCell::acceptsCardMime(const QMimeData* mime) const {
  // The null tests come first because hasFormat is called on mime. A true result also promises a
  // board, which dropEvent relies on.
  if (!board_ || !mime || !mime->hasFormat(kanbancolumn::kCardDragType)) return false;
  return !acceptsCardDrop || acceptsCardDrop(mime);
}

void BoardCell::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptsCardMime(event->mimeData())) return event->ignore();
  // Set to a move and then accepted with accept(); acceptProposedAction() would put back the
  // action the drag source proposed.
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void BoardCell::dragMoveEvent(QDragMoveEvent* event) {
  if (!acceptsCardMime(event->mimeData())) return event->ignore();
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void BoardCell::dropEvent(QDropEvent* event) {
  if (!acceptsCardMime(event->mimeData())) return event->ignore();
  // Over the header: before the first card; over the footer or under it: after the last.
  const bool top = event->position().y() < boardHeader_->geometry().bottom();
  // The end position is the number of cards, one past the last index, so the card is appended.
  const int index = top ? 0 : int(getCards().size());
  if (dropCardData)
    dropCardData(board_, index, event->mimeData());
  else if (dropCard)
    dropCard(board_, index);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

// A drop on a card's row goes before that card. With 3 cards, rows 0 and 1 give 0, row 3 gives 2
// and row 4, the footer's space, gives 3.
int BoardCell::dropIndexForRow(int row) const {
  const int n = int(getCards().size());
  if (row <= 0) return 0;
  if (row > n) return n;
  return row - 1;
}

// Puts a newer copy of a card in the place of the one with the same id. An unknown id changes
// nothing, and only the first match is replaced.
void BoardCell::reloadCardCell(const CardDataPtr& card) {
  if (!board_ || !card || !card->cardId) return;
  for (int i = 0; i < board_->cards.size(); ++i) {
    if (board_->cards[i]->cardId == card->cardId) {
      board_->cards[i] = card;
      // The cell list may be shorter than the cards when no cells have been asked for yet.
      // Resetting just this place keeps the other cells and their layouts.
      if (size_t(i) < cells_.size()) cells_[i].reset();
      tableView_->reloadData();
      updateTableViewHeight();
      return;
    }
  }
}

void BoardCell::removeOriginalCardAfterMove(int) {
  // Taking a card out shifts the positions of those after it, so cells kept by index would belong
  // to the wrong cards.
  cells_.clear();
  tableView_->reloadData();
}

void BoardCell::addCardAtNewPosition(int) {
  // The same holds for an insertion: the cells from the new position on no longer match.
  cells_.clear();
  tableView_->reloadData();
}

void BoardCell::updateHeader() {
  applyHeader();
  tableView_->reloadData();
}

// Ends a rename in progress: the editor goes read-only and hidden, and its text is set back to the
// board's title. It does not reload the table, so that setupWithBoard can do that once at its end.
void BoardCell::applyHeader() {
  if (boardNameTextView_) {
    boardNameTextView_->setReadOnly(true);
    boardNameTextView_->setTextInteractionFlags(Qt::NoTextInteraction);
    boardNameTextView_->hide();
  }
  boardHeader_->setTitleHidden(false);
  // A null title leaves the shown one in place, while an empty title is shown as empty.
  if (board_ && !board_->title.isNull()) {
    boardHeader_->setTitle(board_->title);
    if (boardNameTextView_) {
      // Blocked so that setting the text from the board does not run titleChanged as if the user
      // had typed.
      const QSignalBlocker blocker(boardNameTextView_);
      boardNameTextView_->setPlainText(board_->title);
    }
  }
  // The number shown is the board's own count, not the number of cards loaded so far; without one
  // it is 0.
  const qint64 count = board_ && board_->searchCardCount ? *board_->searchCardCount : 0;
  countText_ = QString::number(int(count));
  layoutParts();
}

// Makes the column as tall as its content, up to the widget's height less kBottomSpace. The
// quick-create area comes out of that limit: with a limit of 500 and content of 480, showing the
// area makes the total exceed 500, so the table shrinks to 500 less the area's height and the
// panel ends at 500.
void BoardCell::updateTableViewHeight() {
  const int max = height() - kBottomSpace;
  double sum = kFixedRowsHeight;
  int row = 0;
  for (const auto& card : getCards()) {
    // Past the cap the rest cannot change the height: a long list is not measured to its end.
    if (sum >= max) break;
    // The row is raised before the call because card rows start at 1.
    sum += shownCardHeight(++row, *card);
  }
  int table = std::min(max, int(std::ceil(sum)));
  int total = table + (quickShown_ ? kQuickCreateHeight : 0);
  if (total > max) {
    table = max - kQuickCreateHeight;
    total = max;
  }
  // Clamped because a widget lower than the reserved space makes the limit negative.
  tableHeight_ = std::max(0, table);
  bgHeight_ = std::max(0, total);
  const int w = int(boardWidth_);
  tableView_->setGeometry(0, 0, w, tableHeight_);
  // Lies over the bottom of the table rather than below it, so the footer stays in sight while the
  // cards scroll behind it.
  boardFooter_->setGeometry(0, tableHeight_ - kBlankFooterRowHeight, w, kBlankFooterRowHeight);
  if (quickCreateCardContentView_) quickCreateCardContentView_->setGeometry(0, tableHeight_, w, kQuickCreateHeight);
  // The painted panel follows bgHeight_, which may have changed without a resize of the widget.
  update();
}

void BoardCell::layoutParts() {
  const int w = int(boardWidth_);
  const int button = 28;
  // For a width of 272 this gives 216: the title runs from 16 to 232 and the button starts at 236,
  // so a long title wraps before it reaches the button.
  const int titleWidth = w - kSide - button - 12;
  // The order matters: the width decides how the title wraps, that gives titleHeight_, and
  // headerHeight() on the next lines reads it.
  boardHeader_->setTitleWidth(titleWidth);
  titleHeight_ = std::max(24, int(std::ceil(boardHeader_->titleHeight())));
  boardHeader_->setGeometry(0, 0, w, headerHeight());
  const QRect title(kSide, kHeaderTop, titleWidth, titleHeight_);
  boardHeader_->setTitleRect(title);
  if (boardNameTextView_) {
    boardNameTextView_->setFixedWidth(titleWidth);
    boardNameTextView_->document()->setTextWidth(titleWidth);
    boardNameTextView_->setGeometry(title);
  }
  btnEdit_->setGeometry(w - button - 8, kHeaderTop - 2, button, button);
  const int countTop = kHeaderTop + titleHeight_ + 2;
  boardHeader_->setCountIconAt(QPoint(kSide, countTop + 1));
  boardHeader_->setCount(countText_, QRect(kSide + 20, countTop, w - kSide - 36, kCountRow));
  boardFooter_->setButtonRect(QRect(8, 8, w - 16, kBlankFooterRowHeight - 16));
  layoutQuickCreate();
  // Comes last, since a changed title height alters row 0 and the quick-create area has to follow
  // the table's new bottom edge.
  updateTableViewHeight();
}

void BoardCell::layoutQuickCreate() {
  if (!quickCreateCardContentView_) return;
  const int w = int(boardWidth_);
  // Measured from the text, so a longer translation widens the button and narrows the field. With
  // a width of 272 and a text of 60, the button takes 92 and starts at 172, and the field runs
  // from 8 to 166, leaving a gap of 6.
  const int save = saveButton_->fontMetrics().horizontalAdvance(saveButton_->text()) + 32;
  quickCreateCardTextFieldBGView_->setGeometry(8, 4, w - 16 - save - 6, kQuickCreateHeight - 10);
  const QRect box = quickCreateCardTextFieldBGView_->rect();
  // The 44 on the right is kept for the two 20-wide icon buttons, so typed text does not run
  // beneath them.
  quickCreateCardTextView_->setGeometry(10, 10, box.width() - 10 - 44, box.height() - 14);
  expandButton_->setGeometry(box.width() - 44, (box.height() - 20) / 2, 20, 20);
  cancelButton_->setGeometry(box.width() - 22, (box.height() - 20) / 2, 20, 20);
  textFieldBottomLine_->setGeometry(10, box.height() - 3, box.width() - 20, 1);
  saveButton_->setGeometry(w - 8 - save, 4 + (kQuickCreateHeight - 10 - 32) / 2, save, 32);
  quickCreateCardContentView_->setGeometry(0, tableHeight_, w, kQuickCreateHeight);
}

void BoardCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the height matters here, as it sets the limit; the column's width comes from boardWidth_.
  updateTableViewHeight();
}

void BoardCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Static, so the hex text is converted at the first paint only.
  static const QColor panel = StyleUtil::colorWithHex(kPanel);
  static const QColor shadow = palette::black(0.2);
  // Drawn to bgHeight_, not to the widget's full height; what lies below stays transparent.
  boardcellpaint::fillRoundedPanel(&painter, QRectF(0, 0, boardWidth_, bgHeight_), kPanelRadius, panel, shadow);
}

bool BoardCell::eventFilter(QObject* watched, QEvent* event) {
  // A press on the header (where the title is painted unless it is being renamed) starts moving
  // the list.
  if (event->type() == QEvent::MouseButtonPress && watched == boardHeader_) {
    if (boardDragged && board_) boardDragged(board_);
  }
  // The press is only observed: it goes on to the base class, so the header still receives it.
  return QWidget::eventFilter(watched, event);
}
