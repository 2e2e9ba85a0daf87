#include "ui/kanban/BoardCell.h"

#include <QDrag>
#include <QEvent>
#include <QLabel>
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
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCellPaint.h"
#include "ui/kanban/BoardCellTable.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCellTexts.h"
#include "ui/kanban/CardCell.h"

namespace {
const QString kPanel = QStringLiteral("F0F1F7");
const QString kInk = QStringLiteral("03071A");
const QString kGrey = QStringLiteral("8D92A6");
constexpr int kSide = 16;
constexpr int kHeaderTop = 10;
constexpr int kCountRow = 18;
constexpr int kPanelRadius = 12;

QFont systemFont(int pixelSize) {
  QFont font;
  font.setPixelSize(pixelSize);
  return font;
}
}  // namespace

BoardCell::BoardCell(QWidget* parent) : QWidget(parent), alive_(std::make_shared<int>(0)) {
  setAttribute(Qt::WA_TranslucentBackground);
  tableView_ = new BoardCellTable(this);
  tableView_->rowCount = [this] { return int(getCards().size()) + 2; };
  tableView_->rowHeight = [this](int row) { return heightOfRow(row); };
  tableView_->cellForRow = [this](int row) { return cellForRow(row); };
  tableView_->rowClicked = [this](int row) { rowClicked(row); };
  tableView_->rowRightClicked = [this](int row, QMouseEvent* event) {
    if (CardCell* cell = cellForRow(row)) cell->rightMouseDown(event);
  };
  tableView_->dragRow = [this](int row) { return startCardDrag(row); };
  tableView_->dropAtRow = [this](int row) {
    if (dropCard && board_) dropCard(board_, dropIndexForRow(row));
  };
  tableView_->dropDataAtRow = [this](int row, const QMimeData* mime) {
    if (!board_) return;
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
  tableView_->acceptsDrop = [this](const QMimeData* mime) { return !acceptsCardDrop || acceptsCardDrop(mime); };
  tableView_->runDrag = [this](QDrag* drag) {
    if (runDrag)
      runDrag(drag);
    else
      drag->exec(Qt::MoveAction);
  };
  tableView_->scrolled = [this](int top, int bottom, int contentHeight) { tableScrolled(top, bottom, contentHeight); };
  buildHeader();
  buildFooter();
  buildQuickCreate();
  setQuickCreateCardShow(false);
  resize(int(boardWidth_), 600);
}

BoardCell::~BoardCell() = default;

void BoardCell::buildHeader() {
  boardHeader_ = new QWidget(this);
  boardHeader_->setObjectName(QStringLiteral("boardHeader"));
  boardHeader_->setAttribute(Qt::WA_StyledBackground);
  boardHeader_->setStyleSheet(QStringLiteral("#boardHeader { background: #%1; border-radius: 12px; }").arg(kPanel));
  boardHeader_->installEventFilter(this);
  boardNameTextView_ = new BoardCellTextView(boardHeader_);
  boardNameTextView_->setFont(systemFont(17));
  boardNameTextView_->setTextColor(StyleUtil::colorWithHex(kInk));
  boardNameTextView_->setReadOnly(true);
  boardNameTextView_->setTextInteractionFlags(Qt::NoTextInteraction);
  boardNameTextView_->viewport()->installEventFilter(this);
  connect(boardNameTextView_, &QTextEdit::textChanged, this, [this] { titleChanged(); });
  boardNameTextView_->returnPressed = [this] {
    if (boardNameTextView_->isReadOnly()) return false;
    boardNameEnterDidPressed();
    return true;
  };
  boardNameTextView_->escapePressed = [this] {
    if (boardNameTextView_->isReadOnly()) return false;
    cancelEditBoardName();
    return true;
  };
  boardCardIconImageView_ = new QLabel(boardHeader_);
  boardCardIconImageView_->setPixmap(
      StyleUtil::getPixmapByName(kanbancolumn::kCardIcon, 16, StyleUtil::colorWithHex(kGrey)));
  boardCardIconImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  cardCountLabel_ = new QLabel(boardHeader_);
  cardCountLabel_->setFont(systemFont(12));
  cardCountLabel_->setStyleSheet(QStringLiteral("color: #%1;").arg(kGrey));
  cardCountLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  btnEdit_ = new QToolButton(boardHeader_);
  btnEdit_->setAutoRaise(true);
  btnEdit_->setCursor(Qt::PointingHandCursor);
  btnEdit_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(btnEdit_, &QToolButton::clicked, this, [this] { btnEditPressed(); });
}

void BoardCell::buildFooter() {
  boardFooter_ = new QWidget(this);
  boardFooter_->setObjectName(QStringLiteral("boardFooter"));
  boardFooter_->setAttribute(Qt::WA_StyledBackground);
  addButtonContentView_ = new QWidget(boardFooter_);
  addButtonContentView_->setObjectName(QStringLiteral("addButtonContentView"));
  addButtonContentView_->setStyleSheet(
      QStringLiteral("#addButtonContentView { background: transparent; border-radius: 8px; }"));
  addCardImgView_ = new QLabel(addButtonContentView_);
  addCardImgView_->setPixmap(
      StyleUtil::getPixmapByName(kanbancolumn::kCreateCardIcon, 24, StyleUtil::colorWithHex(kInk)));
  addCardLabel_ = new QLabel(foundation::localized(kanbancolumn::kCreateCard), addButtonContentView_);
  addCardLabel_->setFont(systemFont(17));
  addCardLabel_->setStyleSheet(QStringLiteral("color: #%1;").arg(kInk));
  btnAddCard_ = new BoardCursorButton(boardFooter_);
  btnAddCard_->setText(QString());
  btnAddCard_->setFlat(true);
  btnAddCard_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  connect(btnAddCard_, &CursorButton::cursorButtonMouseEntered, this, [this](CursorButton*, QMouseEvent*) {
    addButtonContentView_->setStyleSheet(
        QStringLiteral("#addButtonContentView { background: #e4e4e4; border-radius: 8px; }"));
  });
  connect(btnAddCard_, &CursorButton::cursorButtonMouseExited, this, [this](CursorButton*, QMouseEvent*) {
    addButtonContentView_->setStyleSheet(
        QStringLiteral("#addButtonContentView { background: transparent; border-radius: 8px; }"));
  });
  connect(btnAddCard_, &QAbstractButton::clicked, this, [this] { btnAddCardPressed(); });
}

void BoardCell::buildQuickCreate() {
  quickCreateCardContentView_ = new QWidget(this);
  quickCreateCardTextFieldBGView_ = new QWidget(quickCreateCardContentView_);
  quickCreateCardTextFieldBGView_->setObjectName(QStringLiteral("quickCreateBG"));
  quickCreateCardTextFieldBGView_->setStyleSheet(QStringLiteral(
      "#quickCreateBG { background: #ffffff; border-radius: 8px; border-bottom: 1px solid #33000000; }"));
  quickCreateCardTextView_ = new BoardCellTextView(quickCreateCardTextFieldBGView_);
  quickCreateCardTextView_->setFont(systemFont(17));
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
    quickCreateCardTextView_->clear();
    return true;
  };
  connect(quickCreateCardTextView_, &QTextEdit::textChanged, this, [this] {
    if (delegate) delegate->boardCellQuickTextFieldTextUpdate(this, quickCreateCardTextView_->toPlainText());
  });
  textFieldBottomLine_ = new QWidget(quickCreateCardTextFieldBGView_);
  textFieldBottomLine_->setStyleSheet(QStringLiteral("background: #00D790;"));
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
}

void BoardCell::setupWithBoard(const BoardDataPtr& board, int userType, double boardWidth, double, bool smallType) {
  board_ = board;
  userType_ = userType;
  boardWidth_ = boardWidth;
  smallStyle_ = smallType;
  cells_.clear();
  const int side = smallType ? 17 : 28;
  quickCreateCardTextView_->setFont(systemFont(smallType ? 13 : 17));
  btnEdit_->setIcon(QIcon(StyleUtil::getPixmapByName(kanbancolumn::kMoreIcon, side, StyleUtil::colorWithHex(kInk))));
  btnEdit_->setIconSize(QSize(side, side));
  updateHeader();
  tableView_->reloadData();
  layoutParts();
}

void BoardCell::setQuickCreateCardShow(bool show) {
  quickShown_ = show;
  quickCreateCardContentView_->setVisible(show);
  // The footer closes the panel's rounded bottom unless the creation area lies under it.
  const int radius = show ? 0 : 12;
  boardFooter_->setStyleSheet(QStringLiteral("#boardFooter { background: #%1; border-bottom-left-radius: %2px; "
                                             "border-bottom-right-radius: %2px; }")
                                  .arg(kPanel)
                                  .arg(radius));
  updateTableViewHeight();
}

void BoardCell::setQUickCreateText(const QString& text) {
  quickCreateCardTextView_->setPlainText(text.isNull() ? QString() : text);
}

void BoardCell::updateBoardTitle(const QString&) {
  updateHeader();
}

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
  const QList<CardDataPtr> cards = getCards();
  if (row > cards.size()) return kBlankFooterRowHeight;
  CardData& card = *cards[row - 1];
  std::optional<double>& cached = smallStyle_ ? card.smallHeight : card.normalHeight;
  if (!cached) cached = CardCell::calculateCellHeightWithCard(card, boardWidth_, smallStyle_);
  return int(std::ceil(*cached));
}

CardCell* BoardCell::cellForRow(int row) {
  const QList<CardDataPtr> cards = getCards();
  if (row < 1 || row > cards.size()) return nullptr;
  if (cells_.size() != size_t(cards.size())) cells_.resize(cards.size());
  std::unique_ptr<CardCell>& cell = cells_[row - 1];
  const CardDataPtr& card = cards[row - 1];
  if (cell && cell->card() == card) return cell.get();
  if (!cell) cell = std::make_unique<CardCell>();
  card->boardId = board_->boardId;
  card->boardTitle = board_->title;
  cell->setupWithCard(card, boardWidth_, smallStyle_);
  const std::weak_ptr<int> alive = alive_;
  cell->didScrollHorizontally = [this, alive](QWheelEvent* event) {
    if (!alive.expired() && scrollBoardHorizontally) scrollBoardHorizontally(event);
  };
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
  return true;
}

int BoardCell::dropIndexForRow(int row) const {
  const int n = int(getCards().size());
  if (row <= 0) return 0;
  if (row > n) return n;
  return row - 1;
}

void BoardCell::reloadCardCell(const CardDataPtr& card) {
  if (!board_ || !card || !card->cardId) return;
  for (int i = 0; i < board_->cards.size(); ++i) {
    if (board_->cards[i]->cardId == card->cardId) {
      board_->cards[i] = card;
      if (size_t(i) < cells_.size()) cells_[i].reset();
      tableView_->reloadData();
      updateTableViewHeight();
      return;
    }
  }
}

void BoardCell::removeOriginalCardAfterMove(int) {
  cells_.clear();
  tableView_->reloadData();
}

void BoardCell::addCardAtNewPosition(int) {
  cells_.clear();
  tableView_->reloadData();
}

void BoardCell::updateHeader() {
  boardNameTextView_->setReadOnly(true);
  boardNameTextView_->setTextInteractionFlags(Qt::NoTextInteraction);
  if (board_ && !board_->title.isNull()) {
    const QSignalBlocker blocker(boardNameTextView_);
    boardNameTextView_->setPlainText(board_->title);
  }
  const qint64 count = board_ && board_->searchCardCount ? *board_->searchCardCount : 0;
  cardCountLabel_->setText(QString::number(int(count)));
  layoutParts();
  tableView_->reloadData();
}

void BoardCell::updateTableViewHeight() {
  const int max = height() - kBottomSpace;
  double sum = kFixedRowsHeight;
  for (const auto& card : getCards()) {
    // Past the cap the rest cannot change the height: a long list is not measured to its end.
    if (sum >= max) break;
    sum += std::ceil(CardCell::calculateCellHeightWithCard(*card, boardWidth_, smallStyle_));
  }
  int table = std::min(max, int(std::ceil(sum)));
  int total = table + (quickShown_ ? kQuickCreateHeight : 0);
  if (total > max) {
    table = max - kQuickCreateHeight;
    total = max;
  }
  tableHeight_ = std::max(0, table);
  bgHeight_ = std::max(0, total);
  const int w = int(boardWidth_);
  tableView_->setGeometry(0, 0, w, tableHeight_);
  boardFooter_->setGeometry(0, tableHeight_ - kBlankFooterRowHeight, w, kBlankFooterRowHeight);
  quickCreateCardContentView_->setGeometry(0, tableHeight_, w, kQuickCreateHeight);
  update();
}

void BoardCell::layoutParts() {
  const int w = int(boardWidth_);
  const int button = 28;
  boardNameTextView_->setFixedWidth(w - kSide - button - 12);
  boardNameTextView_->document()->setTextWidth(w - kSide - button - 12);
  titleHeight_ = std::max(24, int(std::ceil(boardNameTextView_->textHeight())));
  boardHeader_->setGeometry(0, 0, w, headerHeight());
  boardNameTextView_->setGeometry(kSide, kHeaderTop, w - kSide - button - 12, titleHeight_);
  btnEdit_->setGeometry(w - button - 8, kHeaderTop - 2, button, button);
  const int countTop = kHeaderTop + titleHeight_ + 2;
  boardCardIconImageView_->setGeometry(kSide, countTop + 1, 16, 16);
  cardCountLabel_->setGeometry(kSide + 20, countTop, w - kSide - 36, kCountRow);
  addButtonContentView_->setGeometry(8, 8, w - 16, kBlankFooterRowHeight - 16);
  addCardImgView_->setGeometry(12, (kBlankFooterRowHeight - 16 - 24) / 2, 24, 24);
  addCardLabel_->setGeometry(44, 0, w - 16 - 52, kBlankFooterRowHeight - 16);
  btnAddCard_->setGeometry(addButtonContentView_->geometry());
  const int save = saveButton_->fontMetrics().horizontalAdvance(saveButton_->text()) + 32;
  quickCreateCardTextFieldBGView_->setGeometry(8, 4, w - 16 - save - 6, kQuickCreateHeight - 10);
  const QRect box = quickCreateCardTextFieldBGView_->rect();
  quickCreateCardTextView_->setGeometry(10, 10, box.width() - 10 - 44, box.height() - 14);
  expandButton_->setGeometry(box.width() - 44, (box.height() - 20) / 2, 20, 20);
  cancelButton_->setGeometry(box.width() - 22, (box.height() - 20) / 2, 20, 20);
  textFieldBottomLine_->setGeometry(10, box.height() - 3, box.width() - 20, 1);
  saveButton_->setGeometry(w - 8 - save, 4 + (kQuickCreateHeight - 10 - 32) / 2, save, 32);
  updateTableViewHeight();
}

void BoardCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateTableViewHeight();
}

void BoardCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  static const QColor panel = StyleUtil::colorWithHex(kPanel);
  static const QColor shadow = StyleUtil::colorWithHex(QStringLiteral("000000"), 0.2);
  boardcellpaint::fillRoundedPanel(&painter, QRectF(0, 0, boardWidth_, bgHeight_), kPanelRadius, panel, shadow);
}

bool BoardCell::eventFilter(QObject* watched, QEvent* event) {
  // A press on the header (the title too while it is read-only) starts moving the list.
  if (event->type() == QEvent::MouseButtonPress &&
      (watched == boardHeader_ || (watched == boardNameTextView_->viewport() && boardNameTextView_->isReadOnly()))) {
    if (boardDragged && board_) boardDragged(board_);
  }
  return QWidget::eventFilter(watched, event);
}
