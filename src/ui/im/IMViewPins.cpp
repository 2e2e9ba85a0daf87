#include "ui/im/IMViewPins.h"

#include <QJsonObject>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"

namespace {

const QString kGlobalId = QStringLiteral("global_id");
const QString kPinFailedKey = QStringLiteral("msg_pin_failed");
const QString kListBackground = QStringLiteral("fafafa");

std::optional<qint64> pinnedGlobalId(const Chat& pin) {
  const std::optional<QJsonObject> info = pin.getPinInfo();
  if (!info || !info->contains(kGlobalId)) return std::nullopt;
  const qint64 id = info->value(kGlobalId).toVariant().toLongLong();
  if (id == 0) return std::nullopt;
  return id;
}

bool samePin(const ChatPtr& a, const ChatPtr& b) {
  return a == b || (a && b && a->chatId() && a->chatId() == b->chatId());
}

QString oneLine(const QString& text) {
  QString line = text.isNull() ? QStringLiteral("") : text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return line;
}

void paintBackground(QWidget* widget, const QString& hex) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, StyleUtil::colorWithHex(hex));
  widget->setPalette(palette);
}

}  // namespace

IMViewPins::IMViewPins(IMViewController& vc) : vc_(vc) {}

IMViewPins::~IMViewPins() = default;

// ---- The list of pins ----

void IMViewPins::loadPinMessage() {
  readPins({});
}

void IMViewPins::readPins(QList<ChatPtr> hide) {
  if (!vc_.roomInfo || !vc_.roomInfo->chatRoomId()) return;
  const int roomId = static_cast<int>(*vc_.roomInfo->chatRoomId());
  const quint64 generation = ++readGeneration_;
  liveAdded_.clear();
  QPointer<IMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, this, roomId, generation, hide] {
    // Hidden first, so the read no longer finds them.
    for (const ChatPtr& pin : hide) pin->hideNoNotify();
    QList<ChatPtr> pins = Chat::listPinMessageWithChatRoomID(roomId);
    QList<ChatPtr> extra;
    while (pins.size() > kMaxPins) extra.prepend(pins.takeLast());
    for (const ChatPtr& pin : extra) pin->hideNoNotify();
    platform::DispatchQueue::main()->async([weakView, this, generation, pins] {
      // Only the newest read is applied, and only while the view lives.
      if (!weakView || generation != readGeneration_) return;
      applyPins(pins);
    });
  });
}

void IMViewPins::applyPins(QList<ChatPtr> pins) {
  // A pin that arrived while the read ran stays, newest first.
  for (const ChatPtr& live : std::as_const(liveAdded_)) {
    const bool read = std::any_of(pins.begin(), pins.end(), [&](const ChatPtr& p) { return samePin(p, live); });
    if (!read) pins.prepend(live);
  }
  liveAdded_.clear();
  QList<ChatPtr> dropped;
  while (pins.size() > kMaxPins) dropped.append(pins.takeLast());
  hidePins(dropped);
  pinChats = std::move(pins);
  pinTableViewReload();
}

void IMViewPins::hidePins(QList<ChatPtr> pins) {
  if (pins.isEmpty()) return;
  // Copies: the shown records are not cleared under the list's feet.
  QList<ChatPtr> copies;
  for (const ChatPtr& pin : pins)
    if (pin) copies.append(pin->copy());
  platform::DispatchQueue::global()->async([copies] {
    for (const ChatPtr& pin : copies) pin->hideNoNotify();
  });
}

void IMViewPins::addPinChat(const ChatPtr& pin) {
  if (!pin) return;
  if (failedOwnPin(*pin)) {
    dropFailedPins({pin});
    return;
  }
  for (const ChatPtr& listed : pinChats)
    if (samePin(listed, pin)) return;
  pinChats.prepend(pin);
  liveAdded_.prepend(pin);
  QList<ChatPtr> dropped;
  while (pinChats.size() > kMaxPins) dropped.append(pinChats.takeLast());
  hidePins(dropped);
}

void IMViewPins::removePinChat(const ChatPtr& pin) {
  pinChats.removeIf([&](const ChatPtr& listed) { return samePin(listed, pin); });
}

void IMViewPins::removeAllPinChats() {
  pinChats.clear();
}

bool IMViewPins::failedOwnPin(const Chat& pin) const {
  // A pin the service never took: still sending past its grace time, without a server id.
  return pin.sender == vc_.senderId && !pin.global_id && pin.checkChatIsExpired();
}

void IMViewPins::checkFailedPins() {
  QList<ChatPtr> failed;
  for (const ChatPtr& pin : pinChats)
    if (pin && failedOwnPin(*pin)) failed.append(pin);
  dropFailedPins(failed);
}

void IMViewPins::dropFailedPins(const QList<ChatPtr>& failed) {
  QList<ChatPtr> copies;
  for (const ChatPtr& pin : failed) {
    const qint64 id = pin->chatId().value_or(0);
    if (failedTold_.contains(id)) continue;
    failedTold_.insert(id);
    removePinChat(pin);
    copies.append(pin->copy());
  }
  if (copies.isEmpty()) return;
  pinTableViewReload();
  vc_.showAlert(foundation::localized(kPinFailedKey));
  // The failed notice is hidden, then the list is what is stored.
  readPins(copies);
}

// ---- Folding and reloading ----

void IMViewPins::setIsPinFolded(bool folded) {
  if (isPinFolded_ == folded) return;
  isPinFolded_ = folded;
  pinTableViewReload();
}

void IMViewPins::onPinGestureView() {
  setIsPinFolded(true);
}

void IMViewPins::initializePinView() {
  if (initialized_) return;
  initialized_ = true;
  pinScrollView_ = new QScrollArea(&vc_);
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
  pinScrollView_->setWidget(pinTableView_);
  pinScrollView_->setWidgetResizable(false);
  pinScrollView_->show();
}

void IMViewPins::pinTableViewReload() {
  initializePinView();
  updatePinViewHeight();
  layoutRows();
  vc_.viewDidLayout();
}

void IMViewPins::pinTableViewReloadDispatchToMainQueue(bool later) {
  if (!later) {
    pinTableViewReload();
    return;
  }
  QPointer<IMViewController> weakView(&vc_);
  QTimer::singleShot(0, &vc_, [weakView, this] {
    if (weakView) pinTableViewReload();
  });
}

double IMViewPins::rowHeightOfPin(const Chat& pin) const {
  return PinMsgView::getNeedHeightByText(oneLine(pin.getMessageString()), vc_.width());
}

void IMViewPins::updatePinViewHeight() {
  double total = 0;
  for (const ChatPtr& pin : pinChats) total += rowHeightOfPin(*pin) + kRowSpacing;
  double target = 0;
  if (isPinFolded_)
    target = total > 0 ? kFoldedRowHeight : 0;
  else
    target = total + kTipRowHeight;
  if (tableHeight_ == target) return;
  pinScrollViewHeight = target + kRowSpacing;
}

int IMViewPins::pin_numberOfRowsInTableView() const {
  if (isPinFolded_) return pinChats.isEmpty() ? 0 : 1;
  return static_cast<int>(pinChats.size()) + 1;
}

double IMViewPins::pin_tableView_heightOfRow(int row) const {
  if (isPinFolded_) return kFoldedRowHeight;
  if (row >= pinChats.size()) return kTipRowHeight;
  return rowHeightOfPin(*pinChats.at(row));
}

PinMsgCell* IMViewPins::pin_tableView_viewForTableColumn(int row) {
  if (row < 0 || row >= pin_numberOfRowsInTableView()) return nullptr;
  initializePinView();
  // Cells are reused by position: the list never holds more than six rows.
  while (cells_.size() <= row) {
    auto* cell = new PinMsgCell(QRect(0, 0, vc_.width(), static_cast<int>(PinMsgView::kExpandedHeight)),
                                kFoldedRowHeight, pinTableView_);
    PinMsgView* bar = cell->pinMsgView();
    connect(bar, &PinMsgView::pinMsgViewOnLeftButton, this, &IMViewPins::pinMsgViewOnLeftButton);
    connect(bar, &PinMsgView::pinMsgViewOnRightButton, this, &IMViewPins::pinMsgViewOnRightButton);
    paintBackground(bar, kListBackground);
    cells_.append(cell);
  }
  PinMsgCell* cell = cells_.at(row);
  PinMsgView* bar = cell->pinMsgView();
  bar->setIndexPath(row);
  if (row < pinChats.size()) {
    const Chat& pin = *pinChats.at(row);
    bar->show();
    bar->countLabel()->setText(QString::number(pinChats.size()));
    bar->titleLabel()->setText(oneLine(pin.getMessageString()));
    RichText line;
    RichTextRun name;
    name.text = vc_.getDisplayNameFromAccountName(pin.sender);
    name.color = StyleUtil::colorWithHex(QStringLiteral("00D790"));
    RichTextRun gap;
    gap.text = QStringLiteral("  ");
    RichTextRun date;
    date.text = StyleUtil::pinDateString(pin.server_time ? pin.server_time : pin.time);
    date.color = StyleUtil::colorWithHex(QStringLiteral("42000000"));
    line.runs = {name, gap, date};
    bar->subTitleLabel()->setAttributedText(line);
    bar->setType(isPinFolded_ ? PinMsgView::kTypeFolded : PinMsgView::kTypeExpanded);
    bar->subTitleBGView()->hide();
  } else {
    bar->titleLabel()->setText(foundation::localized(PinMsgView::kDontShowAgainTextKey));
    bar->setType(PinMsgView::kTypeTip);
  }
  return cell;
}

void IMViewPins::layoutRows() {
  const int rows = pin_numberOfRowsInTableView();
  const int width = vc_.width();
  double y = 0;
  for (int row = 0; row < rows; ++row) {
    PinMsgCell* cell = pin_tableView_viewForTableColumn(row);
    const int height = static_cast<int>(pin_tableView_heightOfRow(row));
    cell->setGeometry(0, static_cast<int>(y), width, height);
    cell->pinMsgView()->resize(width, cell->pinMsgView()->height());
    cell->show();
    y += height + kRowSpacing;
  }
  for (qsizetype i = rows; i < cells_.size(); ++i) cells_.at(i)->hide();
  shownRows_ = rows;
  tableHeight_ = y;
  pinTableView_->resize(width, static_cast<int>(y));
}

QList<PinMsgCell*> IMViewPins::visibleCellsForTesting() const {
  return cells_.mid(0, shownRows_);
}

int IMViewPins::layoutPinArea(int top, int width) {
  if (!pinScrollView_) return top;
  const int height = static_cast<int>(pinScrollViewHeight);
  pinScrollView_->setGeometry(0, top, width, height);
  pinScrollView_->setVisible(height > 0);
  pinScrollView_->raise();
  return top + height;
}

// ---- The bars' buttons ----

void IMViewPins::pinMsgViewOnLeftButton(PinMsgView* view, QPushButton* /*button*/) {
  if (!view) return;
  const int row = view->indexPath();
  if (view->type() == PinMsgView::kTypeFolded || view->type() == PinMsgView::kTypeExpanded) {
    if (row >= 0 && row < pinChats.size()) {
      const std::optional<qint64> target = pinnedGlobalId(*pinChats.at(row));
      QPointer<IMViewController> weakView(&vc_);
      platform::DispatchQueue::global()->async([weakView, target] {
        const ChatPtr found = target ? Chat::readByGlobalID(*target, 1) : nullptr;
        platform::DispatchQueue::main()->async([weakView, found] {
          if (!weakView) return;
          if (found)
            weakView->scrollToChat(found, true);
          else
            weakView->showAlert(foundation::localized(PinMsgView::kPinMessageNotFoundTextKey));
        });
      });
    }
    setIsPinFolded(true);
    return;
  }
  // The last row: every pin is dropped.
  if (!isPinFolded_) {
    const QList<ChatPtr> dropped = pinChats;
    pinChats.clear();
    hidePins(dropped);
  }
  setIsPinFolded(true);
}

void IMViewPins::pinMsgViewOnRightButton(PinMsgView* view, QPushButton* /*button*/) {
  if (!view) return;
  switch (view->type()) {
    case PinMsgView::kTypeExpanded: {
      const int row = view->indexPath();
      if (row < 0 || row >= pinChats.size()) return;
      const ChatPtr pin = pinChats.takeAt(row);
      if (!pinChats.isEmpty())
        pinTableViewReload();
      else
        setIsPinFolded(true);
      hidePins({pin});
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

void IMViewPins::pinMessageByObject(const IMMessageUIModelPtr& model) {
  const std::shared_ptr<MessageProtocol> record = model ? model->tag : nullptr;
  if (!record || !record->global_id) {
    DLogError("pinMessage: - pinRefChat no global_id");
    return;
  }
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!peer) return;
  QJsonObject pinInfo;
  pinInfo.insert(kGlobalId, *record->global_id);
  PersistentIMManager::instance().sendMessagePinInfo(record->getMessageString(), peer->accountName, pinInfo);
}
