/*
 * Turns the pins a subclass supplies through pinCount() and pinAt() into a column of reused cells,
 * sizes the area they take and answers clicks on their bars. Folding and unfolding end in
 * pinTableViewReload(), which sets up the widgets, works out the height, places the cells and then
 * has the view lay itself out. The fold state decides the number, height and type of the rows, so
 * it must not change halfway through a reload. A bar knows its pin by the row index it was last
 * given, so the button handlers check that index against the current pins.
 */
#include "ui/chat/ChatPinBar.h"

#include <QJsonObject>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include "core/database/records/MessagePayload.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "platform/Numbers.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kGlobalId = QStringLiteral("global_id");
const QString kListBackground = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);

// Reads the id of the message a pin points at. An id that is absent, unreadable or 0 gives
// nothing; 0 is also what pinInfoOf() writes for a record without an id.
std::optional<qint64> pinnedGlobalId(const MessageProtocol& pin) {
  const std::optional<QJsonObject> info = messagepayload::pinInfo(pin);
  if (!info || !info->contains(kGlobalId)) return std::nullopt;
  const qint64 id = platform::checkedInt64(info->value(kGlobalId)).value_or(0);
  if (id == 0) return std::nullopt;
  return id;
}

QString oneLine(const QString& text) {
  QString line = text.isNull() ? QStringLiteral("") : text;
  // The pair goes first: "a\r\nb" becomes "a b", where replacing the single characters first would
  // leave two spaces.
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return line;
}

void paintBackground(QWidget* widget, const QString& hex) {
  // Qt fills a plain child widget with its palette's Window colour only when this flag is on.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, StyleUtil::colorWithHex(hex));
  widget->setPalette(palette);
}

}  // namespace

ChatPinBar::ChatPinBar(BaseMessageViewController& view) : view_(view) {}

ChatPinBar::~ChatPinBar() = default;

// ---- Folding and reloading ----

void ChatPinBar::setIsPinFolded(bool folded) {
  // An unchanged state returns without a reload, so a caller that changed the pins but not the
  // folding has to reload the list itself.
  if (isPinFolded_ == folded) return;
  isPinFolded_ = folded;
  pinTableViewReload();
}

void ChatPinBar::onPinGestureView() {
  setIsPinFolded(true);
}

void ChatPinBar::initializePinView() {
  // Runs once, on first need; until then pinScrollView_ is null and layoutPinArea() gives the list
  // no room.
  if (initialized_) return;
  initialized_ = true;
  pinScrollView_ = new QScrollArea(&view_);
  pinScrollView_->setObjectName(QStringLiteral("pinScrollView"));
  pinScrollView_->setFrameShape(QFrame::NoFrame);
  pinScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pinScrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No background of its own: the list's colour shows.
  pinScrollView_->viewport()->setAutoFillBackground(false);
  pinScrollView_->setAutoFillBackground(false);
  pinTableView_ = new QWidget;
  pinTableView_->setObjectName(QStringLiteral("pinTableView"));
  paintBackground(pinTableView_, kListBackground);
  // The scroll area takes ownership of the list here. With resizing off it keeps the size
  // layoutRows() sets.
  pinScrollView_->setWidget(pinTableView_);
  pinScrollView_->setWidgetResizable(false);
  pinScrollView_->show();
}

void ChatPinBar::pinTableViewReload() {
  // The order matters: the rows need the widgets, updatePinViewHeight() compares with the content
  // height of the previous layout before layoutRows() overwrites it, and the view is laid out
  // last, when the new height is known.
  initializePinView();
  updatePinViewHeight();
  layoutRows();
  relayoutView();
}

void ChatPinBar::pinTableViewReloadDispatchToMainQueue(bool later) {
  if (!later) {
    pinTableViewReload();
    return;
  }
  QPointer<QObject> weakSelf(this);
  // A zero timer fires once control is back in the event loop, so the caller's current work
  // finishes before the rows are rebuilt.
  QTimer::singleShot(0, this, [weakSelf, this] {
    if (weakSelf) pinTableViewReload();
  });
}

void ChatPinBar::namesChanged(const QSet<QString>& accounts) {
  // Only rows on screen name anyone; a hidden list names them when it is next laid out.
  bool named = false;
  // Both bounds are needed: shownRows_ dates from the last layout and may count the closing row,
  // which has no pin, while the pins may have changed since. One match is enough, as layoutRows()
  // refills each row.
  for (int row = 0; row < shownRows_ && row < pinCount() && !named; ++row) named = accounts.contains(pinAt(row).sender);
  if (named) layoutRows();
}

double ChatPinBar::rowHeightOfPin(const MessageProtocol& pin) const {
  // Measures the same single-line text that the cell shows; if the two differed, the row height
  // would not fit its title.
  return PinMsgView::getNeedHeightByText(oneLine(pin.getMessageString()), view_.width());
}

void ChatPinBar::updatePinViewHeight() {
  double total = 0;
  for (qsizetype i = 0; i < pinCount(); ++i) total += rowHeightOfPin(pinAt(i)) + kRowSpacing;
  double target = 0;
  if (isPinFolded_)
    target = total > 0 ? kFoldedRowHeight : 0;
  else
    target = total + kTipRowHeight;
  if (tableHeight_ == target) return;
  // The extra spacing matches layoutRows(), which also adds it after the last row. Two pins 40
  // high give 2 * 42 + 32 = 116, and 118 with the spacing, the y at which layoutRows() ends.
  pinScrollViewHeight = target + kRowSpacing;
}

int ChatPinBar::pin_numberOfRowsInTableView() const {
  if (isPinFolded_) return pinCount() == 0 ? 0 : 1;
  // Unfolded, the closing row is counted even without pins.
  return static_cast<int>(pinCount()) + 1;
}

double ChatPinBar::pin_tableView_heightOfRow(int row) const {
  if (isPinFolded_) return kFoldedRowHeight;
  if (row >= pinCount()) return kTipRowHeight;
  return rowHeightOfPin(pinAt(row));
}

PinMsgCell* ChatPinBar::pin_tableView_viewForTableColumn(int row) {
  if (row < 0 || row >= pin_numberOfRowsInTableView()) return nullptr;
  initializePinView();
  // Cells are reused by position: the list never holds more than six rows.
  while (cells_.size() <= row) {
    // Cells are created up to the asked row and connected here, once each; connecting when a cell
    // is filled would make one click run its handler several times.
    auto* cell = new PinMsgCell(QRect(0, 0, view_.width(), static_cast<int>(PinMsgView::kExpandedHeight)),
                                kFoldedRowHeight, pinTableView_);
    PinMsgView* bar = cell->pinMsgView();
    connect(bar, &PinMsgView::pinMsgViewOnLeftButton, this, &ChatPinBar::pinMsgViewOnLeftButton);
    connect(bar, &PinMsgView::pinMsgViewOnRightButton, this, &ChatPinBar::pinMsgViewOnRightButton);
    paintBackground(bar, kListBackground);
    cells_.append(cell);
  }
  PinMsgCell* cell = cells_.at(row);
  PinMsgView* bar = cell->pinMsgView();
  // The button handlers find the pin through this index, so it is set anew on each fill.
  bar->setIndexPath(row);
  if (row < pinCount()) {
    const MessageProtocol& pin = pinAt(row);
    bar->show();
    bar->countLabel()->setText(QString::number(pinCount()));
    bar->titleLabel()->setText(oneLine(pin.getMessageString()));
    RichText line;
    RichTextRun name;
    name.text = view_.getDisplayNameFromAccountName(pin.sender);
    name.color = palette::accent();
    RichTextRun gap;
    gap.text = QStringLiteral("  ");
    RichTextRun date;
    // A pin without a server time shows its own time.
    date.text = StyleUtil::pinDateString(pin.server_time ? pin.server_time : pin.time);
    date.color = palette::inkHint();
    line.runs = {name, gap, date};
    bar->subTitleLabel()->setAttributedText(line);
    // The type is set on each fill because a reused cell may change roles: the second cell is the
    // closing row with one pin and a pin's row with two.
    bar->setType(isPinFolded_ ? PinMsgView::kTypeFolded : PinMsgView::kTypeExpanded);
    bar->subTitleBGView()->hide();
  } else {
    bar->titleLabel()->setText(foundation::localized(PinMsgView::kDontShowAgainTextKey));
    bar->setType(PinMsgView::kTypeTip);
  }
  return cell;
}

void ChatPinBar::layoutRows() {
  const int rows = pin_numberOfRowsInTableView();
  const int width = view_.width();
  double y = 0;
  for (int row = 0; row < rows; ++row) {
    PinMsgCell* cell = pin_tableView_viewForTableColumn(row);
    const int height = static_cast<int>(pin_tableView_heightOfRow(row));
    cell->setGeometry(0, static_cast<int>(y), width, height);
    cell->pinMsgView()->resize(width, cell->pinMsgView()->height());
    cell->show();
    y += height + kRowSpacing;
  }
  // Spare cells are hidden and kept for later. Folding a list of five pins leaves one of six cells
  // showing.
  for (qsizetype i = rows; i < cells_.size(); ++i) cells_.at(i)->hide();
  shownRows_ = rows;
  tableHeight_ = y;
  pinTableView_->resize(width, static_cast<int>(y));
}

QList<PinMsgCell*> ChatPinBar::visibleCellsForTesting() const {
  return cells_.mid(0, shownRows_);
}

int ChatPinBar::layoutPinArea(int top, int width) {
  // Before the list is set up it takes no space and what follows starts at the same top.
  if (!pinScrollView_) return top;
  const int height = static_cast<int>(pinScrollViewHeight);
  pinScrollView_->setGeometry(0, top, width, height);
  pinScrollView_->setVisible(height > 0);
  pinScrollView_->raise();
  return top + height;
}

// ---- The bars' buttons ----

void ChatPinBar::openPinnedMessage(qsizetype row) {
  // The id and the finder are taken here on the GUI thread, so the background read does not touch
  // the pin list, which may change meanwhile.
  const std::optional<qint64> target = pinnedGlobalId(pinAt(row));
  const Finder find = pinnedMessageFinder();
  QPointer<QObject> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, this, target, find] {
    const MessagePtr found = target ? find(*target) : nullptr;
    platform::DispatchQueue::main()->async([weakSelf, this, found] {
      // The bar may be gone by the time the read ends. It is used only past this check, on the GUI
      // thread. A pin without a usable id ends in the same alert as a message that was not found.
      if (!weakSelf) return;
      if (found)
        view_.scrollToChat(found, true);
      else
        view_.showAlert(foundation::localized(PinMsgView::kPinMessageNotFoundTextKey));
    });
  });
}

void ChatPinBar::pinMsgViewOnLeftButton(PinMsgView* view, QPushButton* /*button*/) {
  if (!view) return;
  const int row = view->indexPath();
  if (view->type() == PinMsgView::kTypeFolded || view->type() == PinMsgView::kTypeExpanded) {
    if (row >= 0 && row < pinCount()) openPinnedMessage(row);
  } else if (!isPinFolded_) {
    // The last row: every pin is dropped.
    closeAllPins();
  }
  // Also the reload after closeAllPins(), which empties the list without redrawing it. On a folded
  // bar this changes nothing.
  setIsPinFolded(true);
}

void ChatPinBar::pinMsgViewOnRightButton(PinMsgView* view, QPushButton* /*button*/) {
  if (!view) return;
  switch (view->type()) {
    case PinMsgView::kTypeExpanded: {
      const int row = view->indexPath();
      // Closing one pin leaves the list unfolded while others remain; closePin() does its own
      // reload.
      if (row >= 0 && row < pinCount()) closePin(row);
      return;
    }
    case PinMsgView::kTypeFolded:
      setIsPinFolded(false);
      return;
    default:
      setIsPinFolded(true);
      return;
  }
}

// ---- Pinning ----

ChatPinBar::MessagePtr ChatPinBar::pinnableRecord(const IMMessageUIModelPtr& row) {
  MessagePtr record = row ? row->tag : nullptr;
  // A null row, a row without a record and a record without a server id all end in the log line
  // and null.
  if (record && record->global_id) return record;
  DLogError("pinMessage: - pinRefChat no global_id");
  return nullptr;
}

QJsonObject ChatPinBar::pinInfoOf(const MessageProtocol& record) {
  return QJsonObject{{kGlobalId, record.global_id.value_or(0)}};
}
