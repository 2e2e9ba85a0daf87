/*
 * Draws a checklist's rows as painted cells and lays one shared text editor, with Cancel and Save,
 * over the row that is in the edit state. The view holds no items: it asks cellAt for a row's
 * cell, sizes and paints it through the delegate, and passes clicks, hover and drags on to the
 * cells or to callbacks the owner sets. Printable keys, Return, pasted and composed text go
 * through filterInsertion before they reach the editor. After a row changes its state or height,
 * placeEditor has to run again, since it shows, moves or hides the editor.
 */
#include "ui/kanban/CardCheckListTableView.h"

#include <QApplication>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
// The empty strip under each row, added in sizeHint and cut off again where a row is painted, hit
// or covered by the editor. CardCheckListView sums the heights with its own constant, so the two
// must stay equal.
constexpr int kRowSpacing = 2;
constexpr int kRowRadius = 8;
constexpr int kButtonFontSize = 14;
const QString kHoverColor = QStringLiteral(DNMR_HEX_INK_HOVER_FAINT);

// Uses only the first and last colour of the array: of three, the first and the third. Fewer than
// two make no gradient, so the plain accent colour is returned, which fits the same place in a
// style sheet.
QString gradientCss() {
  const QList<QColor> colors = StyleUtil::getGradientColorArray();
  if (colors.size() < 2) return palette::accent().name();
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
      .arg(colors.first().name(QColor::HexArgb), colors.last().name(QColor::HexArgb));
}
}  // namespace

CardTodoTextView::CardTodoTextView(QWidget* parent) : QPlainTextEdit(parent) {}

void CardTodoTextView::insertFiltered(const QString& text) {
  QTextCursor cursor = textCursor();
  // An insertion replaces the selection, so selected characters do not count as kept: with 100
  // characters of which 20 are selected, the filter is told 80.
  const int kept = toPlainText().size() - (cursor.selectionEnd() - cursor.selectionStart());
  const QString allowed = filterInsertion ? filterInsertion(text, kept) : text;
  // The filter may have ended the edit (Return saves), which leaves this editor unused.
  if (!allowed.isEmpty() && isVisible()) textCursor().insertText(allowed);
}

// Return and printable keys are inserted here, after the filter. Keys such as Backspace and the
// arrows, and Ctrl with a letter, go on to the base class, which keeps editing and shortcuts
// working.
void CardTodoTextView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    insertFiltered(QStringLiteral("\n"));
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
    insertFiltered(text);
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void CardTodoTextView::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText()) insertFiltered(source->text());
}

void CardTodoTextView::inputMethodEvent(QInputMethodEvent* event) {
  // A composed text counts against the limit as typed text does.
  if (!event->commitString().isEmpty()) {
    QTextCursor cursor = textCursor();
    const int kept = toPlainText().size() - (cursor.selectionEnd() - cursor.selectionStart());
    const QString commit = event->commitString();
    const QString allowed = filterInsertion ? filterInsertion(commit, kept) : commit;
    if (allowed != commit) {
      // Keeps the preedit text and its attributes and differs only in the commit string, so the
      // limit does not break off a composition still going on.
      QInputMethodEvent limited(event->preeditString(), event->attributes());
      limited.setCommitString(allowed, event->replacementStart(), event->replacementLength());
      if (isVisible()) QPlainTextEdit::inputMethodEvent(&limited);
      return;
    }
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void CardTodoTextView::wheelEvent(QWheelEvent* event) {
  // The editor grows with its text; the card's own list scrolls.
  event->ignore();
}

void CardTodoTextView::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // A menu or a pop-up taking the focus for a moment does not end the edit.
  if (event->reason() != Qt::PopupFocusReason && focusLost) focusLost();
}

class CardCheckListTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CardCheckListTableView* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    CardTodoTableCellView* cell = list_->cellAt ? list_->cellAt(index.row()) : nullptr;
    if (!cell) return;
    const QRect row = option.rect.adjusted(0, 0, 0, -kRowSpacing);
    if (list_->hoveredRow() == index.row()) {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(Qt::NoPen);
      painter->setBrush(StyleUtil::colorWithHex(kHoverColor));
      painter->drawRoundedRect(row, kRowRadius, kRowRadius);
      painter->restore();
    }
    cell->paint(painter, row);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The same width updateChecklistTableHeight measures with, so the hints add up to the table's
    // fixed height. A cell 40 high gives 42 with the spacing.
    const int width = std::max(1, list_->viewport()->width());
    CardTodoTableCellView* cell = list_->cellAt ? list_->cellAt(index.row()) : nullptr;
    if (!cell) return QSize(std::max(1, option.rect.width()), 1);
    return QSize(width, cell->getCellHeight(width) + kRowSpacing);
  }

 private:
  CardCheckListTableView* list_;
};

// The editor and buttons are children of the viewport, so rectangles from rowRect fit them without
// conversion.
CardCheckListTableView::CardCheckListTableView(QWidget* parent)
    : PaintedListView(parent),
      delegate_(new Delegate(this)),
      editor_(new CardTodoTextView(viewport())),
      cancelBtn_(new QPushButton(viewport())),
      saveBtn_(new QPushButton(viewport())) {
  // rowCount is read at each call, not now, as the owner sets it after construction; until then
  // the list is empty.
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(delegate_);
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  viewport()->setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

  editor_->setFrameShape(QFrame::NoFrame);
  editor_->setFont(DefaultStyle::systemFont(15));
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }")
                             .arg(palette::inkStrong().name(QColor::HexArgb)));
  editor_->document()->setDocumentMargin(0);
  editor_->hide();
  cancelBtn_->setText(foundation::localized(foundation::textkey::kCancel));
  saveBtn_->setText(foundation::localized(foundation::textkey::kSave));
  for (QPushButton* button : {cancelBtn_, saveBtn_}) {
    button->setFont(DefaultStyle::systemFont(kButtonFontSize));
    // The buttons leave the focus with the editor, so pressing one does not end the edit first:
    // with the editor as their proxy, a click does not hand the focus to the list either.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFocusProxy(editor_);
    button->setCursor(Qt::PointingHandCursor);
    button->hide();
  }
  cancelBtn_->setStyleSheet(QStringLiteral("QPushButton { color: #" DNMR_HEX_MAIN_TEXT
                                           "; background: transparent; border: 1px solid "
                                           "#" DNMR_HEX_BUTTON_BORDER "; border-radius: 8px; }"));
  saveBtn_->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px; }")
          .arg(gradientCss()));
}

CardCheckListTableView::~CardCheckListTableView() = default;

// Returns the first row whose cell is in the edit state, or -1. The cells alone hold that state,
// so there is no second record to keep in step.
int CardCheckListTableView::editedRow() const {
  const int count = numberOfRowsShown();
  for (int row = 0; row < count; ++row) {
    CardTodoTableCellView* cell = cellAt ? cellAt(row) : nullptr;
    if (cell && cell->type() == CardTodoTableCellView::kEdit) return row;
  }
  return -1;
}

void CardCheckListTableView::placeEditor() {
  const int row = editedRow();
  if (row < 0) {
    // Must be read before hide(), which takes the focus from the editor. The window then takes it,
    // so that it does not rest on a neighbouring widget.
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    cancelBtn_->hide();
    saveBtn_->hide();
    if (hadFocus) window()->setFocus();
    return;
  }
  // The same rectangle the delegate paints the cell in, so the editor and buttons line up with the
  // painted row.
  const QRect rect = rowRect(row).adjusted(0, 0, 0, -kRowSpacing);
  const QRect textArea = CardTodoTableCellView::textRect(
      QRect(rect.topLeft(), QSize(rect.width(), rect.height() - CardTodoTableCellView::kBottomViewHeight)));
  editor_->setGeometry(textArea);
  // Translated labels may be wider than kButtonWidth: a text 100 pixels wide asks for 124 and gets
  // it unless kButtonWidth is larger.
  const auto buttonWidth = [](const QPushButton* button) {
    return std::max(CardTodoTableCellView::kButtonWidth, button->fontMetrics().horizontalAdvance(button->text()) + 24);
  };
  const int saveWidth = buttonWidth(saveBtn_);
  cancelBtn_->setGeometry(CardTodoTableCellView::cancelRect(rect, saveWidth, buttonWidth(cancelBtn_)));
  saveBtn_->setGeometry(CardTodoTableCellView::saveRect(rect, saveWidth));
  editor_->show();
  cancelBtn_->show();
  saveBtn_->show();
  if (!editor_->hasFocus()) editor_->setFocus(Qt::OtherFocusReason);
}

void CardCheckListTableView::resizeEvent(QResizeEvent* event) {
  PaintedListView::resizeEvent(event);
  // The owner answers widthChanged by fixing a new height, which resizes the view again. That
  // second event has an unchanged width, so the chain ends there.
  if (event->size().width() != event->oldSize().width() && widthChanged) widthChanged();
  placeEditor();
}

void CardCheckListTableView::wheelEvent(QWheelEvent* event) {
  // All rows are shown; the wheel scrolls the card's list around them.
  event->ignore();
}

// Reports leaving the old row before entering the new one: moving from row 2 to 4 calls (false,
// 2), then (true, 4). -1 stands for no row.
void CardCheckListTableView::setHovered(int row) {
  if (row == hoveredRow_) return;
  if (hoveredRow_ >= 0 && hoverChanged) hoverChanged(false, hoveredRow_);
  hoveredRow_ = row;
  if (row >= 0 && hoverChanged) hoverChanged(true, row);
  viewport()->update();
}

void CardCheckListTableView::mousePressEvent(QMouseEvent* event) {
  PaintedListView::mousePressEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  // A press on another row ends the current edit, as the editor losing the focus would.
  const int edited = editedRow();
  if (edited >= 0 && (!index.isValid() || index.row() != edited) && editor_->focusLost) editor_->focusLost();
  pressedRow_ = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
  pressPos_ = event->position().toPoint();
}

void CardCheckListTableView::mouseMoveEvent(QMouseEvent* event) {
  PaintedListView::mouseMoveEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  setHovered(index.isValid() ? index.row() : -1);
  if (pressedRow_ >= 0 && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    const int row = pressedRow_;
    // Cleared before startDrag, since drag->exec runs its own event loop and a later move must not
    // start a second drag for the same press.
    pressedRow_ = -1;
    startDrag(row);
  }
}

void CardCheckListTableView::leaveEvent(QEvent* event) {
  PaintedListView::leaveEvent(event);
  setHovered(-1);
}

// The owner is asked first and notes the row as the source; a refusal returns before anything is
// allocated. acceptDrop works with that noted row, not with the number stored in the data. Qt
// frees the drag and its data after exec.
void CardCheckListTableView::startDrag(int row) {
  if (!dragStarted || !dragStarted(row)) return;
  auto* data = new QMimeData;
  data->setData(dragType(), QByteArray::number(row));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(Qt::MoveAction);
}

// Actions happen on release, on the row then under the pointer. hitTest gets the rectangle the
// cell was painted in, so the areas match what is drawn.
void CardCheckListTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  pressedRow_ = -1;
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  CardTodoTableCellView* cell = index.isValid() && cellAt ? cellAt(index.row()) : nullptr;
  if (!cell) return;
  const CardTodoTableCellView::Hit hit = cell->hitTest(rowRect(index.row()).adjusted(0, 0, 0, -kRowSpacing), point);
  if (event->button() == Qt::RightButton) {
    if (hit == CardTodoTableCellView::Hit::Cover && cell->canOpenMenu() && menuRequested)
      menuRequested(index.row(), event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  switch (hit) {
    case CardTodoTableCellView::Hit::CheckBox:
      cell->onCheckBtn();
      break;
    case CardTodoTableCellView::Hit::Cover:
      cell->onEditBtn();
      break;
    case CardTodoTableCellView::Hit::Add:
      cell->onAddBtn();
      break;
    case CardTodoTableCellView::Hit::More:
      if (cell->canOpenMenu() && menuRequested) menuRequested(index.row(), event->globalPosition().toPoint());
      break;
    case CardTodoTableCellView::Hit::None:
      break;
  }
}

// Compares with the middle of each row: for a row covering y 0 to 39 the middle is 19, so y 10
// gives that row and y 30 the next. Below the last middle the result is the row count.
int CardCheckListTableView::dropRowAt(const QPoint& point) const {
  const int count = numberOfRowsShown();
  for (int row = 0; row < count; ++row) {
    const QRect rect = rowRect(row);
    if (point.y() < rect.center().y()) return row;
  }
  return count;
}

// Qt sends no move or drop events for a drag whose enter event was refused, so this must accept
// whatever dropEvent is to take.
void CardCheckListTableView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(dragType())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void CardCheckListTableView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(dragType())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void CardCheckListTableView::dropEvent(QDropEvent* event) {
  // The owner is asked last, as dropped() already moves the item when it agrees.
  if (!event->mimeData()->hasFormat(dragType()) || !dropped || !dropped(dropRowAt(event->position().toPoint()))) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}
