/*
 * Shows archived cards as painted rows and switches between browsing and two select modes. Cards
 * and selection are handed in by the owner; clicks, searches and confirmations go out through
 * callbacks, and the rows change only when new data is handed back. The inner table asks this view
 * for the height and cell of each row, both cached per card at one layout width. reloadTable drops
 * those caches when the width changes, so a change to the cards, the selection, the mode or the
 * size has to pass through it.
 */
#include "ui/kanban/BoardCardArchiveView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/PaintedListView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/PopUpMenu.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardCell.h"

namespace {

constexpr int kSideMargin = 16;
const QString kMoreIcon = QStringLiteral("icon_kanban_more");
const QString kSearchIcon = QStringLiteral("icon_chatlist_search");
const QString kClearIcon = QStringLiteral("icon_navigation_close");

}  // namespace

// The painted list of archived cards: rows painted by their CardCell, a release on the pressed
// row is a click, a right press opens the card menu, scrolling reports the position.
class BoardCardArchiveTable : public PaintedListView {
 public:
  explicit BoardCardArchiveTable(BoardCardArchiveView* owner) : PaintedListView(owner), owner_(owner) {
    setItemDelegate(new Delegate(this));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The count is read live from cards_, so each change to cards_ needs a reload. cards_ is still
    // empty while this constructor runs, so no row is measured through owner_->tableView_, which
    // is not set yet.
    setUpRows([this] { return int(owner_->cards_.size()); });
  }
  int rowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
  }

 protected:
  // Only a left press arms a click; a press of another button disarms it. Pressing row 3 and
  // releasing on row 4 is no click. The base class handler is not called, so the list's own
  // selection and dragging stay out of it.
  void mousePressEvent(QMouseEvent* event) override {
    const int row = rowAt(event->position().toPoint());
    pressedRow_ = event->button() == Qt::LeftButton ? row : -1;
    if (event->button() == Qt::RightButton && row >= 0) owner_->rightClickRow(row);
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int row = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0 && row == pressedRow_) owner_->clickRow(row);
    pressedRow_ = -1;
    event->accept();
  }

 private:
  class Delegate : public QStyledItemDelegate {
   public:
    explicit Delegate(BoardCardArchiveTable* table) : QStyledItemDelegate(table), table_(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
      CardCell* cell = table_->owner_->cellForRow(index.row());
      if (!cell) return;
      // Keeps pen, font or clip changes made by one cell from leaking into the next row.
      painter->save();
      cell->paint(painter, option.rect);
      painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
      // The row takes the full width, while its height is measured at cardWidth(), which is
      // narrower in a select mode.
      return QSize(table_->owner_->rowWidth(), table_->owner_->heightOfRow(index.row()));
    }

   private:
    BoardCardArchiveTable* table_;
  };

  BoardCardArchiveView* owner_;
  int pressedRow_ = -1;
};

// The widgets must exist before setEditMode runs. editMode_ is already Normal, but the call is
// what hides the toolbar and sets the button's first state.
BoardCardArchiveView::BoardCardArchiveView(QWidget* parent) : QWidget(parent) {
  setupUi();
  setEditMode(Normal);
}

// Defined here, where CardCell is a complete type, as the unique_ptrs in cells_ need that to
// delete the cells.
BoardCardArchiveView::~BoardCardArchiveView() = default;

void BoardCardArchiveView::setupUi() {
  setObjectName(QStringLiteral("BoardCardArchiveView"));
  // A QWidget subclass does not paint a style sheet background without this attribute. The id
  // selector below keeps the rule off the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#BoardCardArchiveView { background: #" DNMR_HEX_SOFT_FILL "; }"));

  searchContentView_ = new QWidget(this);
  searchContentView_->setObjectName(QStringLiteral("searchContentView"));
  searchContentView_->setAttribute(Qt::WA_StyledBackground);
  searchContentView_->setStyleSheet(QStringLiteral("#searchContentView { background: #" DNMR_HEX_WINDOW_BACKGROUND
                                                   "; border: 1px solid #" DNMR_HEX_SELECTED_BACKGROUND
                                                   "; border-radius: 8px; }"));
  searchContentView_->setFixedHeight(36);
  auto* searchIcon = new QLabel(searchContentView_);
  searchIcon->setPixmap(StyleUtil::getPixmapByName(kSearchIcon, 18));
  searchTextField_ = new QLineEdit(searchContentView_);
  searchTextField_->setFont(pixelFont(15));
  searchTextField_->setFrame(false);
  searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  searchTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { color: #" DNMR_HEX_MAIN_TEXT "; background: transparent; }"));
  QPalette palette = searchTextField_->palette();
  palette.setColor(QPalette::PlaceholderText, palette::secondaryText());
  searchTextField_->setPalette(palette);
  searchTextField_->setPlaceholderText(foundation::localized(kSearchPlaceholderKey));
  // Lets eventFilter see Return and Escape before the line edit does.
  searchTextField_->installEventFilter(this);
  // Also fires when code clears the field, which cancelSearch relies on.
  connect(searchTextField_, &QLineEdit::textChanged, this, [this](const QString& text) { searchTextChanged(text); });
  cancelSearchBtn_ = new QToolButton(searchContentView_);
  cancelSearchBtn_->setAutoRaise(true);
  cancelSearchBtn_->setCursor(Qt::PointingHandCursor);
  cancelSearchBtn_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  cancelSearchBtn_->setIcon(QIcon(StyleUtil::getPixmapByName(kClearIcon, 16)));
  cancelSearchBtn_->setIconSize(QSize(16, 16));
  cancelSearchBtn_->hide();
  connect(cancelSearchBtn_, &QToolButton::clicked, this, [this] { cancelSearch(); });
  auto* searchRow = new QHBoxLayout(searchContentView_);
  searchRow->setContentsMargins(10, 0, 8, 0);
  searchRow->setSpacing(6);
  searchRow->addWidget(searchIcon);
  searchRow->addWidget(searchTextField_, 1);
  searchRow->addWidget(cancelSearchBtn_);

  moreButton_ = new BoardCursorButton(this);
  moreButton_->setFixedSize(32, 32);
  moreButton_->setFlat(true);
  moreButton_->setIcon(QIcon(StyleUtil::getPixmapByName(kMoreIcon, 24)));
  moreButton_->setIconSize(QSize(24, 24));
  connect(moreButton_, &QAbstractButton::clicked, this, [this] { popUpAtCursor(makeArchiveMenu()); });

  autoDeleteTipContentView_ = new QWidget(this);
  autoDeleteTipContentView_->setObjectName(QStringLiteral("autoDeleteTip"));
  autoDeleteTipContentView_->setAttribute(Qt::WA_StyledBackground);
  autoDeleteTipContentView_->setStyleSheet(
      QStringLiteral("#autoDeleteTip { background: transparent; border: 1px solid #" DNMR_HEX_BUTTON_BORDER
                     "; border-radius: 8px; }"));
  autoDeleteTipLabel_ = new QLabel(foundation::localized(kAutoDeleteTipKey), autoDeleteTipContentView_);
  autoDeleteTipLabel_->setFont(pixelFont(15));
  autoDeleteTipLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT ";"));
  autoDeleteTipLabel_->setWordWrap(true);
  auto* tipLayout = new QHBoxLayout(autoDeleteTipContentView_);
  tipLayout->setContentsMargins(12, 10, 12, 10);
  tipLayout->addWidget(autoDeleteTipLabel_);

  tableView_ = new BoardCardArchiveTable(this);
  connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { tableScrolled(value); });

  toolbar_ = new QWidget(this);
  toolbar_->setObjectName(QStringLiteral("archiveToolbar"));
  toolbar_->setAttribute(Qt::WA_StyledBackground);
  toolbar_->setStyleSheet(QStringLiteral("#archiveToolbar { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
  cancelButton_ = new BVStyleButton(toolbar_);
  cancelButton_->setupStyle(1, foundation::localized(kCancelKey));
  cancelButton_->setFixedSize(120, 36);
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelBtnAction(); });
  confirmButton_ = new BVStyleButton(toolbar_);
  confirmButton_->setupStyle(2, foundation::localized(kDeleteKey));
  confirmButton_->setFixedSize(140, 36);
  confirmButton_->setEnabled(false);
  connect(confirmButton_, &QAbstractButton::clicked, this, [this] { confirmBtnAction(); });
  auto* bar = new QHBoxLayout(toolbar_);
  bar->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  bar->setSpacing(12);
  bar->addStretch(1);
  bar->addWidget(cancelButton_);
  bar->addWidget(confirmButton_);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(kSideMargin, 12, 8, 0);
  top->setSpacing(8);
  top->addWidget(searchContentView_, 1);
  top->addWidget(moreButton_);
  auto* tip = new QHBoxLayout;
  tip->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  tip->addWidget(autoDeleteTipContentView_);
  auto* list = new QHBoxLayout;
  list->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  list->addWidget(tableView_);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(12);
  root->addLayout(top);
  root->addLayout(tip);
  root->addLayout(list, 1);
  root->addWidget(toolbar_);
}

// Moves over the cells of cards that stay, so they are not set up again. With cells for A, B and
// C, a new list of B and D keeps only B's; D gets its cell when it is first painted. The key is
// the CardData object, so a new object for the same card starts with a new cell.
void BoardCardArchiveView::setupWithCards(const QList<CardDataPtr>& cards) {
  cards_ = cards;
  // Cells of cards no longer listed go.
  std::unordered_map<const CardData*, std::unique_ptr<CardCell>> kept;
  for (const CardDataPtr& card : cards_) {
    if (auto it = cells_.find(card.get()); it != cells_.end()) kept.emplace(card.get(), std::move(it->second));
  }
  cells_ = std::move(kept);
  reloadTable();
}

// Replaces the whole selection; no selection and an empty one both count as 0. The reload repaints
// the rows, and cellForRow then applies the new marks.
void BoardCardArchiveView::setupSelectedCards(const std::optional<QList<CardDataPtr>>& cards) {
  selectedCards_ = cards;
  reloadTable();
  updateButtonStatus();
}

// The cell goes with the card. The selection is left alone, as only setupSelectedCards replaces
// it.
void BoardCardArchiveView::removeCard(const CardDataPtr& card) {
  cards_.removeAll(card);
  if (card) cells_.erase(card.get());
  reloadTable();
}

// A value other than the two select modes, such as 7, becomes Normal. editMode_ is set first
// because the button title, the card width and the row marks are all derived from it. This does
// not call existEditMode; only the cancel button does.
void BoardCardArchiveView::setEditMode(int mode) {
  editMode_ = (mode == SelectDelete || mode == SelectUnarchive) ? mode : Normal;
  const bool selecting = editMode_ != Normal;
  toolbar_->setFixedHeight(selecting ? kToolbarHeight : 0);
  toolbar_->setVisible(selecting);
  // In a select mode the list takes the top of the view, over the search box and the note.
  searchContentView_->setVisible(!selecting);
  moreButton_->setVisible(!selecting);
  autoDeleteTipContentView_->setVisible(!selecting);
  // The search box is hidden now, so a text left in it would filter the list unseen. Clearing it
  // calls searchEnd, with the new mode already in place. The test for text matters, because
  // cancelSearch reports searchEnd even for an empty field.
  if (selecting && !searchTextField_->text().isEmpty()) cancelSearch();
  updateButtonStatus();
  // Comes last because entering or leaving a select mode changes the card width, which makes
  // cached heights and cells stale.
  reloadTable();
}

// Three selected cards in SelectDelete give the localized "Delete" followed by "(3)"; none gives
// "(0)" and a disabled button. In Normal the title is empty. The button is at least 140 wide: a
// title of 100 pixels keeps 140, one of 130 makes it 162.
void BoardCardArchiveView::updateButtonStatus() {
  const qsizetype count = selectedCards_ ? selectedCards_->size() : 0;
  confirmButton_->setEnabled(count > 0);
  QString title;
  if (editMode_ == SelectDelete || editMode_ == SelectUnarchive) {
    const QString action = foundation::localized(editMode_ == SelectDelete ? kDeleteKey : kUnarchiveKey);
    title = QStringLiteral("%1(%2)").arg(action).arg(count);
  }
  confirmButton_->setupTitle(title);
  // Long translations with their count still fit.
  confirmButton_->setFixedWidth(std::max(140, confirmButton_->fontMetrics().horizontalAdvance(title) + 32));
}

// The menu has no parent, so the caller owns it. Each action also checks alive_, which expires
// with this view's members, before the QObject base drops the connections.
std::unique_ptr<QMenu> BoardCardArchiveView::makeArchiveMenu() {
  auto menu = std::make_unique<QMenu>();
  const std::weak_ptr<int> alive = alive_;
  menu->addAction(foundation::localized(kSelectUnarchiveKey), this, [this, alive] {
    if (!alive.expired()) setEditMode(SelectUnarchive);
  });
  menu->addAction(foundation::localized(kSelectDeleteKey), this, [this, alive] {
    if (!alive.expired()) setEditMode(SelectDelete);
  });
  menu->addAction(foundation::localized(kDeleteAllKey), this, [this, alive] {
    if (!alive.expired() && pressDeleteAllCards) pressDeleteAllCards();
  });
  return menu;
}

// Gives null in a select mode or for a null card. The actions capture the card itself and not its
// row, so a list reloaded while the menu is open cannot make them act on another card.
std::unique_ptr<QMenu> BoardCardArchiveView::makeCardMenu(const CardDataPtr& card) {
  if (editMode_ != Normal || !card) return nullptr;
  auto menu = std::make_unique<QMenu>();
  const std::weak_ptr<int> alive = alive_;
  // The mode changes before the card is reported, so the handler already finds the view in
  // SelectUnarchive.
  menu->addAction(foundation::localized(kUnarchiveKey), this, [this, alive, card] {
    if (alive.expired()) return;
    // The card starts out selected; the toolbar's button confirms.
    setEditMode(SelectUnarchive);
    if (cardDidSelected) cardDidSelected(card);
  });
  menu->addAction(foundation::localized(kDeleteKey), this, [this, alive, card] {
    if (!alive.expired() && cardDeletePressed) cardDeletePressed(card);
  });
  return menu;
}

// Reports the click in the same way in each mode and marks nothing itself; a row looks selected
// only after setupSelectedCards hands in a selection that contains its card.
void BoardCardArchiveView::clickRow(int row) {
  if (row < 0 || row >= cards_.size()) return;
  if (cardDidSelected) cardDidSelected(cards_.at(row));
}

void BoardCardArchiveView::rightClickRow(int row) {
  if (row < 0 || row >= cards_.size()) return;
  popUpAtCursor(makeCardMenu(cards_.at(row)));
}

// The mode is back to Normal before the callback runs, so its handler sees the view as it will
// stay.
void BoardCardArchiveView::cancelBtnAction() {
  setEditMode(Normal);
  if (existEditMode) existEditMode();
}

// The callbacks carry no cards, so the receiver works from its own selection. In Normal neither is
// called.
void BoardCardArchiveView::confirmBtnAction() {
  if (editMode_ == SelectDelete && multiCardsDeletePressed) multiCardsDeletePressed();
  if (editMode_ == SelectUnarchive && multiCardsUnarchivePressed) multiCardsUnarchivePressed();
}

void BoardCardArchiveView::cancelSearch() {
  // Read before clearing, so that searchEnd is called once in either case. With "abc" in the
  // field, clear() emits textChanged and searchTextChanged reports the end; an empty field emits
  // nothing, so the end is reported below.
  const bool hadText = !searchTextField_->text().isEmpty();
  searchTextField_->clear();  // an emptied field ends the search itself
  cancelSearchBtn_->hide();
  if (!hadText && searchEnd) searchEnd();
}

// Typing alone starts no search, that takes Return. Deleting the last character ends one, just as
// the clear button does.
void BoardCardArchiveView::searchTextChanged(const QString& text) {
  cancelSearchBtn_->setVisible(!text.isEmpty());
  if (text.isEmpty() && searchEnd) searchEnd();
}

// Return and the keypad's Enter confirm the text even when it is empty. Returning true stops the
// key here, so neither the line edit nor a parent widget acts on it.
bool BoardCardArchiveView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchTextField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (searchTitleConfirm) searchTitleConfirm(searchTextField_->text());
      return true;
    }
    if (key == Qt::Key_Escape) {
      cancelSearch();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void BoardCardArchiveView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  reloadTable();
}

// Defined here because the conversion to PaintedListView needs the complete table class.
PaintedListView* BoardCardArchiveView::tableView() const {
  return tableView_;
}

QRect BoardCardArchiveView::rowRect(int row) const {
  return tableView_->rowRect(row);
}

// Heights and cells hold for one card width only. measuredWidth_ starts at -1 and a card width is
// at least 1, so the first call always takes this branch. The cells are emptied but their keys
// stay, and cellForRow fills an empty entry again. At an unchanged width both caches survive the
// reload.
void BoardCardArchiveView::reloadTable() {
  if (cardWidth() != measuredWidth_) {
    heights_.clear();
    for (auto& entry : cells_) entry.second.reset();
    measuredWidth_ = cardWidth();
  }
  tableView_->reloadData();
}

// At least 1, so that cards are never measured at zero width while the view has no size yet.
int BoardCardArchiveView::rowWidth() const {
  return std::max(1, tableView_->viewport()->width());
}

int BoardCardArchiveView::cardWidth() const {
  return std::max(1, rowWidth() - (editMode_ != Normal ? int(CardCell::kSelectShift) : 0));
}

// Measures a card once per width, without building its cell. The width and the false flag must
// match those cellForRow passes to setupWithCard, or the painted card would not fit its row.
// Fractions round up, 71.2 to 72, so that the last pixel line is not cut off. A row outside the
// list has height 0.
int BoardCardArchiveView::heightOfRow(int row) {
  if (row < 0 || row >= cards_.size()) return 0;
  const CardDataPtr& card = cards_.at(row);
  auto it = heights_.find(card.get());
  if (it == heights_.end())
    it = heights_.emplace(card.get(), int(std::ceil(CardCell::calculateCellHeightWithCard(*card, cardWidth(), false))))
             .first;
  return it->second;
}

// Builds a cell when its row is first painted. The map returns an empty entry for a new card, and
// reloadTable leaves empty ones after a width change; both are filled here. The pointer returned
// stays owned by cells_ and is good only until that entry is reset or removed.
CardCell* BoardCardArchiveView::cellForRow(int row) {
  if (row < 0 || row >= cards_.size()) return nullptr;
  const CardDataPtr& card = cards_.at(row);
  std::unique_ptr<CardCell>& cell = cells_[card.get()];
  if (!cell || cell->card() != card) {
    cell = std::make_unique<CardCell>();
    cell->setupWithCard(card, cardWidth(), false);
    const std::weak_ptr<int> alive = alive_;
    // The cell does not know its row, so the whole viewport is repainted.
    cell->needsDisplay = [this, alive] {
      if (!alive.expired()) tableView_->viewport()->update();
    };
  }
  // Set on each call, not just for new cells, because a cached cell outlives changes of the
  // selection.
  cell->setSelectMode(editMode_ != Normal);
  cell->setSelectedStyle(editMode_ != Normal && isSelected(card));
  return cell.get();
}

// Matches the same object or an equal cardId, so a card loaded again as a new object stays marked.
// A card without an id matches only as the same object; otherwise two cards without ids would
// count as one.
bool BoardCardArchiveView::isSelected(const CardDataPtr& card) const {
  if (!selectedCards_ || !card) return false;
  return std::any_of(selectedCards_->begin(), selectedCards_->end(),
                     [&](const CardDataPtr& s) { return s == card || (s && s->cardId && s->cardId == card->cardId); });
}

// With a maximum of 900 and a viewport of 500 the content is 1400 high, so loadMore is called at
// value 900 and not at 899. A list that fits stays at value 0 and never calls it.
void BoardCardArchiveView::tableScrolled(int value) {
  const int contentHeight = tableView_->verticalScrollBar()->maximum() + tableView_->viewport()->height();
  if (value > 0 && value + tableView_->viewport()->height() >= contentHeight && loadMore) loadMore();
}
